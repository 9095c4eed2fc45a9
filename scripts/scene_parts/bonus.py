"""The food panel of the bonus levels, and the two other streamer
controllers (PlayerController, PlayerControllerV3) with their animation
data. make_scenes.py calls write_all() for their parts; a level file picks
them with its kind and its streamer."""
import json
import os

UI = "GameManager/UI"
PANEL_ROOT = "FoodPanelUI"
PANEL = PANEL_ROOT + "/Panel"

# The food panel's emoji pictures, one per food kind (the HUD font draws them).
ICONS = {"Burger": "🍔", "Pizza": "🍕", "Donut": "🍩", "Sushi": "🍣", "Taco": "🌮", "Cake": "🍰",
         "Fries": "🍟", "Ice Cream": "🍦", "Meatballs": "🍝", "Broccoli": "🥦", "Onion": "🧅",
         "Old Fish": "🐟", "Chili": "🌶", "Hot Wings": "🍗"}

# A good food's copies land at the world point (0, 0, -0.5). The bonus level
# moves its whole set (camera, studio, streamer, table foods) by this much so
# that the point lies on the table top, at the middle of the front row.
SET_SHIFT = (0, -0.75, -0.55)

# The operations each controller has, for the clip events it may receive.
VARIANT_CALLS = {
    "PlayerController": {"SelectFood", "Eat", "FinishEat", "PlaySplat", "StartChewing", "EndChewing",
                         "HappyAnimationSound", "SadAnimationSound", "StartSniffingSound", "LaughSound",
                         "AngrySound", "HuhuHappySound", "AciSound", "Play"},
    "PlayerControllerV3": {"SelectFood", "Eat", "FinishEat", "PlaySplat", "StartChewing", "EndChewing",
                           "GetBreakTime", "FinishToBreak", "HappyAnimationSound", "SadAnimationSound",
                           "StartSniffingSound", "LaughSound", "AngrySound", "HuhuHappySound", "Play"},
}


# The reactions after the chew; each ends a meal step.
REACTIONS = {"Happy0", "Happy1", "Happy2", "Sad"}


def _ms():
    import studio  # the shared scene helpers and the studio's streamer
    return studio


# ------------------------------------------------------------ animation data

def _happy_branches(source):
    out = []
    for i in range(3):
        cond = [{"param": "Happy", "is": True}] + ([{"param": "HappyType", "equals": i}] if i < 2 else [])
        out.append({"from": source, "to": "Happy%d" % i, "exitTime": 1, "conditions": cond})
    return out


# A reach that interrupts a chew or a reaction blends in from the pose it
# finds, as the main streamer's does (Streamer.controller.json).
REACH_FADE = 0.15


def _controller_pc():
    # The simplest streamer sets "Eating" for the food's eating time at a
    # tap (no "Eat" trigger). The foods' eatTime (1 s) ends before the
    # reaction after the chew begins (1.65 s after the tap), so a tap during
    # the chew or the reaction is taken up when the reaction starts or at once.
    states = ["IDLE", "Reach", "ToMouth", "Chew", "Happy0", "Happy1", "Happy2", "Sad"]
    transitions = [{"from": "IDLE", "to": "Reach", "conditions": [{"param": "Eating", "is": True}]},
                   {"from": "Reach", "to": "ToMouth", "exitTime": 1},
                   {"from": "ToMouth", "to": "Chew", "exitTime": 1}]
    transitions += _happy_branches("Chew")
    transitions.append({"from": "Chew", "to": "Sad", "exitTime": 1})
    for s in ["Happy0", "Happy1", "Happy2", "Sad"]:
        transitions += [{"from": s, "to": "Reach", "conditions": [{"param": "Eating", "is": True}], "fade": REACH_FADE},
                        {"from": s, "to": "IDLE", "exitTime": 1}]
    params = [{"name": "Eating", "type": "bool"}, {"name": "Happy", "type": "bool"},
              {"name": "HappyType", "type": "int"}, {"name": "Angry", "type": "bool"},
              {"name": "IK", "type": "float", "default": 0}]
    return states, params, transitions


def _controller_v3():
    # Every food fills the face; the fourth (foodEatCount) starts the
    # swallow, which ends in "AfterSwallow" (break time, then FinishEat).
    states = ["IDLE", "Reach", "ToMouth", "Chew", "Swallow", "AfterSwallow", "Happy0", "Happy1", "Happy2", "Sad",
              "Break0", "Break1", "Break2"]
    transitions = [{"from": "IDLE", "to": "Reach", "conditions": [{"param": "Eat"}]},
                   {"from": "Reach", "to": "ToMouth", "exitTime": 1},
                   {"from": "ToMouth", "to": "Chew", "exitTime": 1},
                   {"from": "Chew", "to": "Reach", "conditions": [{"param": "Eat"}], "fade": REACH_FADE},
                   {"from": "Chew", "to": "Swallow", "exitTime": 1, "conditions": [{"param": "Eating", "is": True}]}]
    transitions += _happy_branches("Chew")
    transitions += [{"from": "Chew", "to": "Sad", "exitTime": 1},
                    {"from": "Swallow", "to": "AfterSwallow", "conditions": [{"param": "Eating", "is": False}]}]
    for i in range(3):
        cond = [{"param": "Break", "is": True}] + ([{"param": "CommentState", "equals": i}] if i < 2 else [])
        transitions.append({"from": "AfterSwallow", "to": "Break%d" % i, "exitTime": 1, "conditions": cond})
    transitions.append({"from": "AfterSwallow", "to": "IDLE", "exitTime": 1})
    for s in ["Happy0", "Happy1", "Happy2", "Sad"]:
        transitions += [{"from": s, "to": "Reach", "conditions": [{"param": "Eat"}], "fade": REACH_FADE},
                        {"from": s, "to": "IDLE", "exitTime": 1}]
    for i in range(3):
        transitions.append({"from": "Break%d" % i, "to": "IDLE", "exitTime": 1,
                            "conditions": [{"param": "Break", "is": False}]})
    params = [{"name": "Eat", "type": "trigger"}, {"name": "Happy", "type": "bool"},
              {"name": "HappyType", "type": "int"}, {"name": "Angry", "type": "bool"},
              {"name": "Eating", "type": "bool"}, {"name": "Break", "type": "bool"},
              {"name": "CommentState", "type": "int"}, {"name": "IK", "type": "float", "default": 0}]
    return states, params, transitions


def controller_file(cls):
    return "anims/%s.controller.json" % cls


def write_variant_anims(content_root):
    """Each variant plays the streamer's own clips; its copies call the
    variant's operations, and only those it has."""
    for cls, build in [("PlayerController", _controller_pc), ("PlayerControllerV3", _controller_v3)]:
        states, params, transitions = build()
        folder = "anims/variants/" + cls
        for state in states:
            clip_name = "Idle" if state == "IDLE" else state
            with open(os.path.join(content_root, "anims/streamer/%s.json" % clip_name)) as f:
                clip = json.load(f)
            events = []
            for e in clip.get("events", []):
                owner, op = e["call"].split(".", 1)
                if owner == "PlayerControllerV2" and op in VARIANT_CALLS[cls]:
                    events.append(dict(e, call=cls + "." + op))
                elif owner != "PlayerControllerV2":
                    events.append(e)
            # Neither variant readies itself at the bite the way the main
            # streamer does: each reaction ends with FinishEat.
            if state in REACTIONS and not any(e["call"] == cls + ".FinishEat" for e in events):
                events.append({"time": clip["length"], "call": cls + ".FinishEat"})
            clip["events"] = events
            _ms().write("%s/%s.json" % (folder, clip_name), clip)
        _ms().write(controller_file(cls), {
            "parameters": params, "defaultState": "IDLE",
            "states": [{"name": s, "clip": "%s/%s.json" % (folder, "Idle" if s == "IDLE" else s)} for s in states],
            "transitions": transitions})


# ------------------------------------------------------------ the food panel

LOCK_DIM = [0.1, 0.08, 0.2, 0.72]
LOCK_DIM_ON_WHITE = [round(c * LOCK_DIM[3] + (1 - LOCK_DIM[3]), 4) for c in LOCK_DIM[:3]] + [1]


def food_button(name, kind, x, y):
    ms = _ms()
    path = PANEL + "/" + name
    return ms.obj(name, [
        ms.image((210, 150), "#FFFFFF", radius=22),
        {"type": "Button", "onClick": [{"target": path, "call": "FoodButtonController.SpawnFood"}]},
        {"type": "FoodButtonController", "targetFood": "templates/foods/%s.json" % ms.file_name(kind)},
    ], [
        ms.obj("Icon", [ms.text(ICONS[kind], (200, 90), 64)], position=(0, -18, 0)),
        ms.obj("Name", [ms.text(kind, (200, 40), 26, "#3A2A6A", bold=True)], position=(0, 50, 0)),
        # The lock dims the food's picture, which shows through, but hides
        # its name: the LOCKED caption sits on a band of the dimmed white
        # made opaque, or the longer names would show at its ends.
        ms.obj("Lock", [ms.image((210, 150), LOCK_DIM, radius=22)], [
            ms.obj("Padlock", [ms.text("🔒", (120, 90), 60)], position=(0, -12, 0)),
            ms.obj("Band", [ms.image((176, 38), LOCK_DIM_ON_WHITE, radius=8)], position=(0, 50, 0)),
            ms.obj("Text", [ms.text("LOCKED", (200, 40), 26, "#FFD23F", bold=True)], position=(0, 50, 0)),
        ], active=False),
    ], position=(x, y, 0))


# Where the panel's buttons sit, in the order of the level's panel foods.
PANEL_SLOTS = [(-118, -305), (118, -305), (-118, -140), (118, -140)]


def food_panel(kinds, quotas, count=None):
    """The panel's root object. Its sliding part ("Panel") has its origin at
    the middle of its bottom edge and draws above it; it starts below the
    screen, flat, and rises into place before the first frame."""
    ms = _ms()
    buttons = [food_button("Button%d" % (i + 1), k, *PANEL_SLOTS[i]) for i, k in enumerate(kinds)]
    scroll = {"type": "ScrollDetect", "panel": PANEL, "panelPoint": PANEL, "isScrollBarEnable": True,
              "foods": [{"Name": k, "Icon": ICONS[k], "Count": n} for k, n in quotas]}
    if count is not None: scroll["instantiateCount"] = count
    return ms.obj(PANEL_ROOT, [{"type": "Canvas", "sortingOrder": 5}, scroll], [
        ms.obj("Panel", [{"type": "PanelController"}], [
            ms.obj("Background", [ms.image((520, 470), "#FFF6E0", radius=30)], position=(0, -245, 0)),
            ms.obj("Title", [ms.text("Fill the table!", (480, 50), 36, "#3A2A6A", bold=True)], position=(0, -440, 0)),
            ms.obj("Hint", [ms.text("Pick the streamer's favourite", (480, 36), 24, "#6A5A8A")],
                   position=(0, -402, 0)),
        ] + buttons, position=(ms.W / 2, ms.H + 900, 0), scale=(1, 0, 1)),
    ])


# ------------------------------------------------------------ the parts

def variant_streamer(cls):
    """The studio's streamer carried by another controller."""
    s = _ms().streamer()
    for i, c in enumerate(s["components"]):
        if c["type"] == "Animator":
            c["controllerFile"] = controller_file(cls)
        elif c["type"] == "PlayerControllerV2":
            keep = ["interactLayer", "leftStick", "rightStick", "splatEffect", "targetFoods"]
            if cls == "PlayerControllerV3": keep += ["eatTime", "foodEatCount", "bodyMesh"]
            s["components"][i] = dict({"type": cls}, **{k: c[k] for k in keep if k in c})
    return s


def write_all(content_root):
    """Writes the food panel's parts, the other streamers and their
    animation data."""
    ms = _ms()
    write_variant_anims(content_root)
    # A good food's copies land on the table at the point the whole set is
    # moved to; the laid foods are put down just above the cloth.
    ms.write("templates/parts/FoodPanel.json", ms.part_file(
        [food_panel([], [])], slots=[list(p) for p in PANEL_SLOTS], setShift=list(SET_SHIFT), foodHeight=0.76))
    ms.write("templates/parts/FoodButton.json", ms.part_file([food_button("Button", "Burger", 0, 0)]))
    for cls in VARIANT_CALLS:
        ms.write("templates/parts/streamers/%s.json" % cls, ms.part_file([variant_streamer(cls)], held=ms.HELD))
