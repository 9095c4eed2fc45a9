"""The result screens of a level: the completed screen (its panel holds the
final bar of audience.py) and the failed screen, which says why the level
was lost (the audience's mood against the mark a win needs, and the
viewers) and offers RETRY. make_scenes.py places them under GameManager/UI.

Both panels are 440 x 500 px, centred at (270, 440) of the 540 x 960
screen; their captions pulse to 1.2 and are sized to fit even then. The
button sits below the panel."""

W, H = 540, 960
PANEL_SIZE = (440, 500)
PANEL_CENTRE = (W / 2, 440)
BUTTON_Y = 760
INK = "#3A2A6A"       # the panels' dark text
SOFT_INK = "#6A5A8A"  # their smaller lines

UI = "GameManager/UI"
FAILED_PANEL = UI + "/FailedUI/Panel"


def _ms():
    import base  # the shared scene helpers (obj, image, text, button)
    return base


def failed_reasons():
    """What the failed panel says under its caption: the mood bar's face, the
    mood against the mark, and the viewers. FailedSummary fills the numbers
    when the screen comes up."""
    ms = _ms()
    summary = {"type": "FailedSummary", "moodText": FAILED_PANEL + "/Reasons/Mood",
               "moodHint": FAILED_PANEL + "/Reasons/MoodHint", "moodFace": FAILED_PANEL + "/Reasons/Face",
               "viewersText": FAILED_PANEL + "/Reasons/Viewers/Count"}
    return [ms.obj("Reasons", [summary], [
        ms.obj("Face", [ms.image((96, 96), "#FFD23F", sprite="face_angry")], position=(0, -92, 0)),
        ms.obj("Mood", [ms.text("Audience mood 100", (400, 50), 34, INK, bold=True)], position=(0, -5, 0)),
        ms.obj("MoodHint", [ms.text("A win needs it below 75", (400, 36), 24, SOFT_INK)], position=(0, 37, 0)),
        ms.obj("Viewers", [], [
            ms.obj("Eye", [ms.image((36, 24), INK, sprite="eye")], position=(-100, 0, 0)),
            ms.obj("Count", [ms.text("20 viewers", (220, 46), 32, INK, bold=True, align="left")],
                   position=(32, 0, 0)),
        ], position=(0, 110, 0)),
        ms.obj("ViewersHint", [ms.text("The right foods bring more viewers", (420, 34), 22, SOFT_INK)],
               position=(0, 150, 0)),
    ])]


def result_screen(kind, panel_extra=()):
    """The completed screen ("CompletedUI") or the failed one ("FailedUI"):
    an inactive canvas that its clip (WinUIAnimation, FailUIAnimation)
    brings up."""
    ms = _ms()
    completed = kind == "CompletedUI"
    if completed:
        caption = ms.obj("LevelCompletedText", [ms.text("LEVEL COMPLETED!", (420, 60), 30, INK, bold=True)],
                         position=(0, -190, 0))
    else:
        caption = ms.obj("LevelFailedText", [ms.text("LEVEL FAILED", (420, 60), 34, "#C0283C", bold=True)],
                         position=(0, -190, 0))
        panel_extra = list(panel_extra) + failed_reasons()
    children = [
        ms.obj("Background", [ms.image((W, H), [0.05, 0.03, 0.12, 0.72]), {"type": "CanvasGroup", "alpha": 0}],
               position=(W / 2, H / 2, 0)),
        ms.obj("Panel", [ms.image(PANEL_SIZE, "#FFF6E0", radius=28)], [caption] + list(panel_extra),
               position=(PANEL_CENTRE[0], PANEL_CENTRE[1], 0), scale=(0, 0, 1)),
    ]

    def big_button(name, label, colour, call, **place):
        return ms.obj(name, [ms.image((260, 86), colour, radius=20), ms.button(call, "GameManager/Transition")], [
            ms.obj("Text", [ms.text(label, (240, 80), 40, bold=True)])], **place)

    # Each clip grows its screen's button in from nothing once the panel is up.
    below_panel = dict(position=(W / 2, BUTTON_Y, 0), scale=(0, 0, 1))
    if completed:
        children.append(ms.obj("Buttons", [], [big_button("NextButton", "NEXT", "#3CC864", "Transition.NextLevel")],
                               **below_panel))
    else:
        children.append(big_button("ReplyBtn", "RETRY", "#FF8C28", "Transition.ResetLevel", **below_panel))
    return ms.obj(kind, [{"type": "Canvas", "sortingOrder": 20}], children, active=False)
