"""The bonus level with its food panel, and the levels carried by the two
other streamer controllers (PlayerController, PlayerControllerV3) with their
animation data. make_scenes.py calls write_all() after the eating levels and
lists the scenes it returns in the build after them."""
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
SET_SHIFT = (0, -0.75, -0.4)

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


_generator = None  # the running make_scenes module, whose write() and --check this module shares


def _ms():
    if _generator is not None:
        return _generator
    import make_scenes  # the shared scene helpers
    return make_scenes


# ------------------------------------------------------------ animation data

def _happy_branches(source):
    out = []
    for i in range(3):
        cond = [{"param": "Happy", "is": True}] + ([{"param": "HappyType", "equals": i}] if i < 2 else [])
        out.append({"from": source, "to": "Happy%d" % i, "exitTime": 1, "conditions": cond})
    return out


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
        transitions += [{"from": s, "to": "Reach", "conditions": [{"param": "Eating", "is": True}]},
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
                   {"from": "Chew", "to": "Reach", "conditions": [{"param": "Eat"}]},
                   {"from": "Chew", "to": "Swallow", "exitTime": 1, "conditions": [{"param": "Eating", "is": True}]}]
    transitions += _happy_branches("Chew")
    transitions += [{"from": "Chew", "to": "Sad", "exitTime": 1},
                    {"from": "Swallow", "to": "AfterSwallow", "conditions": [{"param": "Eating", "is": False}]}]
    for i in range(3):
        cond = [{"param": "Break", "is": True}] + ([{"param": "CommentState", "equals": i}] if i < 2 else [])
        transitions.append({"from": "AfterSwallow", "to": "Break%d" % i, "exitTime": 1, "conditions": cond})
    transitions.append({"from": "AfterSwallow", "to": "IDLE", "exitTime": 1})
    for s in ["Happy0", "Happy1", "Happy2", "Sad"]:
        transitions += [{"from": s, "to": "Reach", "conditions": [{"param": "Eat"}]},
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
        ms.obj("Lock", [ms.image((210, 150), [0.1, 0.08, 0.2, 0.72], radius=22)], [
            ms.obj("Padlock", [ms.text("🔒", (120, 90), 60)], position=(0, -12, 0)),
            ms.obj("Text", [ms.text("LOCKED", (200, 40), 26, "#FFD23F", bold=True)], position=(0, 50, 0)),
        ], active=False),
    ], position=(x, y, 0))


def food_panel(kinds, quotas, count=None):
    """The panel's root object. Its sliding part ("Panel") has its origin at
    the middle of its bottom edge and draws above it; it starts below the
    screen, flat, and rises into place before the first frame."""
    ms = _ms()
    slots = [(-118, -305), (118, -305), (-118, -140), (118, -140)]
    buttons = [food_button("Button%d" % (i + 1), k, *slots[i]) for i, k in enumerate(kinds)]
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


# ------------------------------------------------------------ level scenes

def _shift(objects, by):
    for o in objects:
        p = o.get("position", [0, 0, 0])
        o["position"] = [p[0] + by[0], p[1] + by[1], p[2] + by[2]]
    return objects


def _replace_calls(node, old, new):
    """Rebinds every scene binding of a class's operations to another class."""
    if isinstance(node, dict):
        for k, v in node.items():
            if k == "call" and isinstance(v, str) and v.startswith(old + "."):
                node[k] = new + v[len(old):]
            else:
                _replace_calls(v, old, new)
    elif isinstance(node, list):
        for v in node:
            _replace_calls(v, old, new)


def variant_streamer(level, cls):
    """The streamer of the eating levels carried by another controller."""
    s = _ms().streamer(level)
    for i, c in enumerate(s["components"]):
        if c["type"] == "Animator":
            c["controllerFile"] = controller_file(cls)
        elif c["type"] == "PlayerControllerV2":
            keep = ["interactLayer", "leftStick", "rightStick", "splatEffect", "targetFoods"]
            if cls == "PlayerControllerV3": keep += ["eatTime", "foodEatCount", "bodyMesh"]
            s["components"][i] = dict({"type": cls}, **{k: c[k] for k in keep if k in c})
    return s


def placed_foods(kinds, spots):
    out = []
    for i, (kind, (x, z)) in enumerate(zip(kinds, spots)):
        out.append({"template": "templates/foods/%s.json" % _ms().file_name(kind), "name": "%s %d" % (kind, i + 1),
                    "position": [x, 0.76, z]})
    return out


# The bonus level: the middle of the front row stays free for the panel's
# good food; the rest of the table is laid already.
BONUS = dict(name="Bonus1", foodEatCount=4, eatTime=1.3, instantiateCount=4,
             table=["Pizza", "Broccoli", "Sushi", "Taco", "Cake", "Hot Wings", "Fries", "Donut", "Ice Cream"],
             spots=[(-0.3, -0.1), (-0.15, -0.1), (0.15, -0.1), (0.3, -0.1), (-0.26, 0.14), (-0.13, 0.14),
                    (0.0, 0.14), (0.13, 0.14), (0.26, 0.14)],
             panel=["Burger", "Old Fish", "Chili", "Hot Wings"],
             quotas=[("Burger", 1), ("Pizza", 1)])

# The eating levels of the two other streamers.
VARIANTS = [
    dict(name="Simple1", cls="PlayerController", foodEatCount=3,
         foods=["Burger", "Pizza", "Broccoli", "Donut", "Onion"]),
    dict(name="FullFace1", cls="PlayerControllerV3", foodEatCount=3, eatTime=1.2, hasBreakTime=True,
         foods=["Sushi", "Taco", "Chili", "Cake", "Fries", "Onion"]),
]


def bonus_scene():
    ms = _ms()
    set3d = [ms.camera()] + ms.studio() + [ms.streamer(BONUS)] + placed_foods(BONUS["table"], BONUS["spots"])
    objects = ([ms.game_manager(BONUS)] + ms.audience.chat_objects(False) + _shift(set3d, SET_SHIFT) +
               [food_panel(BONUS["panel"], BONUS["quotas"], BONUS["instantiateCount"])])
    return ms.level_scene(BONUS["name"], objects)


def variant_scene(level):
    ms = _ms()
    gm = ms.game_manager(level)
    _replace_calls(gm, "PlayerControllerV2", level["cls"])
    objects = ([ms.camera(), gm] + ms.audience.chat_objects(level.get("hasBreakTime", False)) + ms.studio() +
               [variant_streamer(level, level["cls"])] + ms.table_foods(level["foods"]))
    return ms.level_scene(level["name"], objects)


def write_all(content_root, generator):
    """Writes the scenes and the variants' animation data through the
    generator's write(); returns the scene files for the build, in order."""
    global _generator
    _generator = generator
    write_variant_anims(content_root)
    scenes = [(BONUS["name"], bonus_scene())] + [(v["name"], variant_scene(v)) for v in VARIANTS]
    out = []
    for name, doc in scenes:
        _ms().write("scenes/%s.json" % name, doc)
        out.append("scenes/%s.json" % name)
    return out
