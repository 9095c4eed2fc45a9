"""Scene objects of the live audience: the chat with its card pool, the viewer
counter and the mood bar of the HUD, the completed screen's final bar and
stars, and the tutorial hand. make_scenes.py places what these functions
return; each docstring says under which object."""

# Where the HUD pieces live in every level scene.
UI = "GameManager/UI"
TOP_PANEL = UI + "/GameplayUI/SafeAreaFilter/TopPanel"
GAMEPLAY_UI = UI + "/GameplayUI"
COMPLETED_PANEL = UI + "/CompletedUI/Panel"

AVATARS = ["avatar_cat", "avatar_fox", "avatar_bear", "avatar_panda", "avatar_frog", "avatar_owl",
           "avatar_bunny", "avatar_tiger"]

GOOD_COMMENTS = [
    "This looks so good", "Yummy!", "Take a bigger bite", "Best stream ever", "I'm getting hungry",
    "Love this channel", "That crunch though", "Chef's kiss", "More more more", "Subscribed!",
    "So satisfying", "Save some for me", "Go go go", "Legend", "Omg yes", "Hi from Brazil",
]
BAD_COMMENTS = [
    "Ewww", "Why would you eat that", "Unfollowing", "That's gross", "I asked for something else",
    "Boring...", "Are you even reading the chat?", "Nope", "My eyes!", "Worst stream", "Read the chat!",
    "Not that one", "Thumbs down",
]
# One emoji a text; the chat font (Symbola) draws them.
GOOD_EMOJI = ["😋", "🔥", "👍", "❤️", "😂", "🤤", "👏", "😍"]
BAD_EMOJI = ["😡", "🤢", "👎", "😒", "🤮"]
STILL_NOT_SELECT = "nothing yet"  # stands for "no food tapped in time"; never a food's name

# Chat lines of the cooking phases, for the cooking manager of cooking levels.
COOKING_CHAT = {
    "idleComments": ["What are we cooking today?", "Cooking stream!", "I'm ready", "Let's go chef"],
    "pickingComments": ["Pick the good stuff", "Not the onion please", "Choose wisely", "Ooh fresh food"],
    "slicingComments": ["Chop chop", "Careful with the knife", "Smaller pieces!", "So satisfying to watch"],
}

CARD_TEMPLATE = "templates/CommentCard.json"
CHAT_ROOT = "Chat"
CARD_CONTAINER = CHAT_ROOT + "/Comments"
# Cards appear at the bottom left, below the table's front row of foods, and
# rise towards the local height 200 of their canvas, which sits 150 px down
# the screen: 70 px a second, so cards 48 px tall handed out 0.74 s apart
# stay 4 px apart and fade out before they reach the foods.
SPAWN_POINT = (160, 932, 0)
CARD_CANVAS_OFFSET = (0, 150, 0)
# Twelve cards outlast one 8.3 s rise at that pace, so no card is handed out
# again while its previous appearance is still moving.
POOL_SIZE = 12


def _ms():
    import base  # the shared scene helpers (obj, image, text)
    return base


def ui_controller_fields():
    """The UIController fields that point at the chat: its feed is switched
    off and its cards hidden when a result screen comes up."""
    return {"commentContorller": CHAT_ROOT, "comments": CARD_CONTAINER}


def chat_objects(has_break_time=False, pool_size=POOL_SIZE):
    """The chat area, one root object of the level scene (a canvas above the
    HUD and below the start and result screens)."""
    ms = _ms()
    feed = {
        "type": "CommentsController", "spawnInterval": 1, "objectPool": CHAT_ROOT,
        "spawnPos": CHAT_ROOT + "/SpawnPos", "icons": AVATARS, "goodComments": GOOD_COMMENTS,
        "badComments": BAD_COMMENTS, "goodEmoji": GOOD_EMOJI, "badEmoji": BAD_EMOJI,
        "commentParticle": CHAT_ROOT + "/Effects/CommentParticle",
        "heartParticle": CHAT_ROOT + "/Effects/HeartParticle",
        "stillNotSelect": STILL_NOT_SELECT, "hasBreakTime": has_break_time,
    }
    pool = {"type": "ObjectPooling",
            "pools": [{"objectPrefab": CARD_TEMPLATE, "poolSize": pool_size, "parentCanvas": CARD_CONTAINER}]}
    return [ms.obj(CHAT_ROOT, [{"type": "Canvas", "sortingOrder": 2}, feed, pool], [
        ms.obj("Comments", [{"type": "Canvas", "sortingOrder": 2}], position=CARD_CANVAS_OFFSET),
        ms.obj("SpawnPos", position=SPAWN_POINT),
        ms.obj("Effects", [], [
            ms.obj("CommentParticle", [{"type": "ParticleEffect", "kind": "sparkles", "color": "#FFE066",
                                        "duration": 0.6, "rate": 40, "size": 0.03}]),
            ms.obj("HeartParticle", [{"type": "ParticleEffect", "kind": "hearts", "color": "#FF4D6D",
                                      "duration": 0.8, "rate": 20, "size": 0.04}]),
        ]),
    ])]


def hud_objects(parent=TOP_PANEL):
    """The viewer counter and the mood bar: children of the HUD's top panel
    (GameplayUI/SafeAreaFilter/TopPanel, 540 x 92 px centred at (270, 46))."""
    ms = _ms()
    bar = parent + "/MoodBar"
    viewers = ms.obj("Viewers", [{"type": "ViewerController"}], [
        ms.obj("Eye", [ms.image((30, 20), "#FFFFFF", sprite="eye")], position=(-34, 0, 0)),
        # The counter shows the first active text label at or below its object.
        ms.obj("Count", [ms.text("20", (80, 40), 28, bold=True, align="left")], position=(22, 0, 0)),
    ], position=(-95, 0, 0))
    mood = ms.obj("MoodBar", [
        {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100, "fill": bar + "/Fill",
         "handle": bar + "/Handle"},
        {"type": "BarController", "slider": bar, "handleParticle": bar + "/Handle/Sparkle"},
        # The face rides on the fill's end and follows the value; the fill
        # turns from warm (angry, full) to green (happy, empty).
        {"type": "MoodBarLook", "slider": bar, "fill": bar + "/Fill", "face": bar + "/Handle"},
    ], [
        ms.obj("Background", [ms.image((200, 20), [0.1, 0.08, 0.2, 0.9], radius=10)]),
        ms.obj("Fill", [dict(ms.image((196, 16), "#FF6B6B", radius=8), fillAmount=1)]),
        ms.obj("Handle", [ms.image((34, 34), "#FFD23F", sprite="face_angry", radius=17)], [
            ms.obj("Sparkle", [{"type": "ParticleEffect", "kind": "sparkles", "color": "#FFE066", "loop": True,
                                "rate": 25, "size": 0.02}]),
        ], position=(100, 0, 0)),
    ], position=(140, 0, 0))
    return [viewers, mood]


# Each food's picture on the completed screen and the food panel: its emoji,
# which the chat font draws in the food's colours (it has no onion: the
# onion shows as a chestnut's brown bulb).
FOOD_PICTURES = {
    "Burger": "🍔", "Pizza": "🍕", "Donut": "🍩", "Sushi": "🍣", "Taco": "🌮", "Cake": "🍰", "Fries": "🍟",
    "Ice Cream": "🍦", "Meatballs": "🍝", "Broccoli": "🥦", "Onion": "🌰", "Old Fish": "🐟", "Chili": "🌶", "Hot Wings": "🍗",
    "Hot Dog": "🌭", "Cookie": "🍪", "Spicy Noodles": "🍜", "Toadstool": "🍄", "Pancakes": "🥞",
}

# The completed screen's bar where a level says nothing of it: it fills half
# way and unlocks nothing. A level file gives its own numbers and the food
# it unlocks (a new food of the next level); the bar runs over two levels.
OTHER_FINAL_BAR = dict(value=100, decrease_value=50)


def final_bar_objects(value=30, decrease_value=30, max_value=100, unlock=None, parent=COMPLETED_PANEL):
    """The final bar with its percentage, the food-unlocked caption (with the
    unlocked food's picture and name below it) and three stars: one child of
    the completed screen's panel (CompletedUI/Panel, 440 x 500 px). It pulses
    the panel's own LevelCompletedText caption."""
    ms = _ms()
    root = parent + "/FinalBar"

    def star(i, x):
        return ms.obj("Star%d" % i, [ms.image((64, 64), [0.75, 0.72, 0.8, 1], sprite="star")], [
            ms.obj("Star", [ms.image((64, 64), "#FFC83D", sprite="star")]),
        ], position=(x, 0, 0))

    final_bar = {"type": "FinalBar", "slider": root + "/Bar", "maxValue": max_value,
                 "decreaseValue": decrease_value, "value": value, "foodUnlocked": root + "/FoodUnlocked",
                 "levelCompleted": parent + "/LevelCompletedText", "percent": root + "/Percent"}
    # The slider holds what is still to go: its fill is the pale part at the
    # right end, over the full-length colour of what is achieved, so the
    # achieved part grows as the bar drains.
    bar = ms.obj("Bar", [{"type": "Slider", "minValue": 0, "maxValue": max_value, "value": value,
                          "fill": root + "/Bar/Fill", "direction": "RightToLeft"}], [
        ms.obj("Background", [ms.image((300, 28), [0.85, 0.8, 0.9, 1], radius=14)]),
        ms.obj("Achieved", [ms.image((296, 24), "#7A5CFA", radius=12)]),
        ms.obj("Fill", [ms.image((296, 24), "#E6DEF4", radius=12)]),
    ], position=(-40, -20, 0))
    unlocked = []
    if unlock:
        unlocked = [
            ms.obj("Picture", [ms.image((96, 96), "#FFFFFF", sprite="circle")], [
                ms.obj("Emoji", [ms.text(FOOD_PICTURES[unlock], (96, 96), 60)])], position=(0, 70, 0)),
            ms.obj("Name", [ms.text(unlock, (300, 44), 30, "#3A2A6A", bold=True)], position=(0, 136, 0)),
        ]
    return [ms.obj("FinalBar", [final_bar], [
        ms.obj("WinScreen", [], [ms.obj("Stars", [], [star(1, -84), star(2, 0), star(3, 84)],
                                        position=(0, -110, 0))]),
        bar,
        ms.obj("Percent", [ms.text(str(100 - value), (90, 40), 30, "#3A2A6A", bold=True)], position=(160, -20, 0)),
        ms.obj("FoodUnlocked", [ms.text("New food unlocked!", (400, 44), 28, "#3CC864", bold=True)], unlocked,
               position=(0, 40, 0)),
    ])]


# The event to add to content/anims/WinUIAnimation.json, once the panel has
# grown in: it starts the drain and the stars.
WIN_CLIP_EVENT = {"time": 0.6, "path": "CompletedUI/Panel/FinalBar", "call": "FinalBar.DecreaseValue"}


def tutorial_objects(point=(290, 650), parent=GAMEPLAY_UI):
    """The tutorial hand: one child of GameplayUI. It waits at `point` (the
    front of the table) until the first request names a food; its
    TutorialController then brings it to that food. The UI clip
    "HandAnimation" moves GameplayUI/Tutorial/Hand around that place."""
    ms = _ms()
    root = parent + "/Tutorial"
    return [ms.obj("Tutorial", [{"type": "CanvasGroup", "interactable": False, "blocksRaycasts": False},
                                {"type": "TutorialController", "canvasGroup": root, "hand": root + "/Hand"}], [
        ms.obj("Hand", [ms.image((72, 72), "#FFFFFF", sprite="hand")]),
    ], position=(point[0], point[1], 0))]
