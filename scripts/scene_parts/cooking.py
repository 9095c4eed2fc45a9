"""The cooking levels: the kitchen beside the studio (a shelf of ingredients,
the chopping block with its knife, the stove with the pan, condiment
bottles, the spoon), the plate on the streamer's table, the cooking HUD and
the cooking manager that runs the phases. make_scenes.py calls
`write_parts()` for the parts a cooking level is composed of and
`write_templates()` for the ingredient, effect and meatball templates; a
level file names its shelf and stirring time.

The kitchen stands to the left of the studio, out of the eating view, and
is built KITCHEN_SCALE times the size of the studio (the knife's point aims
a fixed 0.35 ahead of the finger, and its blade hangs that step back from
the point, under the finger; see knife()). Its parts are laid
out below in kitchen units (the root "Kitchen" scales them); the things
that leave it (the chosen foods, their pieces, the meatballs) are made at
the kitchen's size and take the plate's size when the meal is served. The
camera travels between four poses: the eating view, the shelf, the block
and the pan."""

import math

# Layers: 8 the foods the streamer and the shelf taps hit (shared with the
# eating levels), 10 the condiment bottles, 1 the pan, where a bottle is
# let go. The bottles pour over layers 0 (the counter) and 1.
FOOD_LAYER = 8
TOOL_LAYER = 10
PAN_LAYER = 1
COOKING_TAPS = (1 << FOOD_LAYER) | (1 << TOOL_LAYER) | (1 << PAN_LAYER)

K = "Kitchen"
UI = "CookingUI"
CONTAINER = "FoodContainer"  # outside the kitchen: it takes the plate's size at the meal
LIMITS = K + "/Counter/Limits"

KITCHEN_SCALE = 6.0
COUNTER_TOP = 0.72
BLOCK = (-2.3, COUNTER_TOP + 0.04, 0.85)  # top of the chopping block
BLOCK_SIZE = (0.46, 0.04, 0.32)
PAN = (-1.5, COUNTER_TOP + 0.04, 0.85)    # top of the stove, where the pan stands
PAN_HALF = 0.24                           # the pan's inside, from its middle to a wall
PLATE = (0.0, 0.75, -0.04)                # on the streamer's table, in front of the streamer

# The ingredients: the chat's name, liked or spoiled, the shape and its size
# (a single shape, so that the knife's pieces show the food's colours), the
# material and the collider.
INGREDIENTS = {
    "Tomato": dict(happy=True, shape="sphere", size=(0.1, 0.09, 0.1), mat="tomato"),
    "Carrot": dict(happy=True, shape="capsule", size=(0.05, 0.16, 0.05), mat="carrot", rotation=(0, 0, 90)),
    "Cheese": dict(happy=True, shape="box", size=(0.11, 0.07, 0.08), mat="cheese"),
    "Potato": dict(happy=True, shape="sphere", size=(0.11, 0.08, 0.09), mat="potato"),
    "Pepper": dict(happy=True, shape="capsule", size=(0.07, 0.11, 0.07), mat="pepper_green"),
    "Rotten Tomato": dict(happy=False, shape="sphere", size=(0.1, 0.08, 0.1), mat="tomato_rotten"),
    "Old Fish": dict(happy=False, shape="capsule", size=(0.06, 0.17, 0.06), mat="fish_bad", rotation=(0, 90, 90)),
    "Moldy Cheese": dict(happy=False, shape="box", size=(0.11, 0.07, 0.08), mat="cheese_moldy"),
    "Slimy Onion": dict(happy=False, shape="sphere", size=(0.1, 0.09, 0.1), mat="onion_slimy"),
}

MEATBALL_RADIUS = 0.03


def world(p):
    """A point of the kitchen, in kitchen units, as a point of the world."""
    return [round(KITCHEN_SCALE * v, 4) for v in p]


def local(p):
    """A point of the world as a point of the kitchen."""
    return [round(v / KITCHEN_SCALE, 5) for v in p]


def _ms():
    import studio  # the shared scene helpers and the studio
    return studio


def file_name(kind):
    return kind.replace(" ", "")


def ingredient_template(kind):
    ms = _ms()
    f = INGREDIENTS[kind]
    r = max(f["size"]) / 2
    if f["shape"] == "sphere":
        collider = {"type": "SphereCollider", "radius": r}
    elif f["shape"] == "capsule":
        collider = {"type": "CapsuleCollider", "radius": f["size"][0] / 2, "height": f["size"][1]}
    else:
        collider = {"type": "BoxCollider", "size": list(f["size"])}
    record = {"type": "TargetFood", "name": kind, "happyFood": f["happy"], "chewIndex": {"x": 12, "y": 13},
              "chewingSoundIndex": 2, "gloveMat": "highlight", "soketPosition": [0, 0.03, -0.05],
              "soketRotation": [0, 180, 0]}
    cut = {"type": "Cuttable", "cutEffect": "templates/cooking/CutEffect.json",
           "extraVegetables": ["templates/cooking/VegBit.json"], "badFood": not f["happy"]}
    if not f["happy"]:
        cut["badFx"] = "templates/cooking/BadFx.json"
    children = []
    if not f["happy"]:
        # Spoiled food looks it: a green haze hangs over it on the shelf.
        # It rises from the food's top, so that a box does not hide it.
        children.append(ms.obj("Stink", [sized(BAD_HAZE)], position=(0, f["size"][1] / 2, 0)))
    # What tells a long food from another: the carrot's leafy top, the
    # fish's tail fin (both along the food's own long axis).
    if kind == "Carrot":
        children.append(ms.part("Leaves", "cone", (0.035, 0.05, 0.035), "herb", (0, f["size"][1] / 2 + 0.015, 0)))
    if kind == "Old Fish":
        children.append(ms.part("Tail", "cone", (0.07, 0.05, 0.015), "fish_bad", (0, f["size"][1] / 2 + 0.01, 0),
                                rotation=(180, 0, 0)))
    return ms.obj(kind, [
        ms.mesh(f["shape"], f["size"], f["mat"]), collider,
        # Free to move: the chosen foods land side by side on the block and
        # their pieces fall apart.
        {"type": "Rigidbody", "mass": 0.2},
        record, {"type": "ShelvedFood"}, cut,
        {"type": "Fracture", "initializationMode": 1, "demolitionType": 1, "depthLimit": 7},
        {"type": "TransformRestrainer"},
    ], children, tag="Food", layer=FOOD_LAYER, rotation=f.get("rotation"), scale=[KITCHEN_SCALE] * 3)


BAD_HAZE = {"type": "ParticleEffect", "kind": "steam", "color": [0.45, 0.8, 0.15, 0.95], "loop": True,
            "playOnAwake": True, "rate": 14, "speed": 0.06, "size": 0.035}


def sized(effect):
    """A particle effect of the kitchen: its sprites and their speed are in
    world units, so they grow with the kitchen."""
    e = dict(effect)
    for key in ("size", "speed"):
        if key in e:
            e[key] = round(e[key] * KITCHEN_SCALE, 4)
    return e


def meatball_template(good):
    ms = _ms()
    name = "Meatball" if good else "Bad Meatball"
    record = {"type": "TargetFood", "name": name, "happyFood": good, "chewIndex": {"x": 12, "y": 13},
              "chewingSoundIndex": 3, "gloveMat": "highlight", "eatTime": 1.0,
              "soketPosition": [0, 0.03, -0.05], "soketRotation": [0, 180, 0]}
    d = 2 * MEATBALL_RADIUS
    children = [] if good else [ms.obj("Stink", [dict(BAD_HAZE, size=0.015)], position=(0, MEATBALL_RADIUS, 0))]
    return ms.obj(name, [
        record, ms.mesh("sphere", (d, d, d), "meatball" if good else "meatball_bad"),
        {"type": "Rigidbody", "mass": 0.05}, {"type": "SphereCollider", "radius": MEATBALL_RADIUS},
    ], children, tag="Food", layer=FOOD_LAYER)


def write_templates(write):
    ms = _ms()
    for kind in INGREDIENTS:
        write("templates/cooking/%s.json" % file_name(kind), ingredient_template(kind))
    write("templates/cooking/Meatball.json", meatball_template(True))
    write("templates/cooking/BadMeatball.json", meatball_template(False))
    write("templates/cooking/CutEffect.json", ms.obj("CutEffect", [sized(
        {"type": "ParticleEffect", "kind": "splatter", "color": [1, 0.85, 0.6, 1], "duration": 0.25,
         "rate": 60, "speed": 0.4, "size": 0.012, "playOnAwake": True})]))
    write("templates/cooking/BadFx.json", ms.obj("BadFx", [sized(dict(BAD_HAZE, size=0.018, rate=3))]))
    # A fleck of herb kicked up by the knife; it lives half a second.
    write("templates/cooking/VegBit.json", ms.obj("VegBit", [
        # Light, so that it does not knock the pieces about; kicked as high
        # for the kitchen's size (a rise grows with the square of the speed).
        ms.mesh("sphere", (0.014, 0.014, 0.014), "herb"), {"type": "Rigidbody", "mass": 0.002},
        {"type": "SphereCollider", "radius": 0.007},
        {"type": "Force", "force": round(0.0024 * KITCHEN_SCALE ** 0.5, 5)}], layer=2,
        scale=[KITCHEN_SCALE] * 3))


# ---------------------------------------------------------------- the kitchen

def pose(name, position, rotation):
    return _ms().obj(name, position=position, rotation=rotation)


def shelf(kinds):
    """The shelf unit on the back of the counter: two boards of three foods,
    the lower board first."""
    ms = _ms()
    x0, z = -2.3, 1.3
    boards = [1.0, 1.3]
    parts = [ms.obj("Board%d" % i, [ms.mesh("box", (0.62, 0.03, 0.26), "wood"),
                                    {"type": "BoxCollider", "size": [0.62, 0.03, 0.26]}],
                    position=(x0, y, z)) for i, y in enumerate(boards)]
    parts += [ms.part("Post%d" % i, "box", (0.03, 0.62, 0.26), "wood", (x0 + dx, COUNTER_TOP + 0.31, z))
              for i, dx in enumerate((-0.31, 0.31))]
    parts += [ms.part("Back", "box", (0.64, 0.62, 0.02), "wood_dark", (x0, COUNTER_TOP + 0.31, z + 0.13))]
    foods = []
    for i, kind in enumerate(kinds):
        row, col = divmod(i, 3)
        f = INGREDIENTS[kind]
        y = boards[row] + 0.015 + (f["size"][0] / 2 if f.get("rotation") else f["size"][1] / 2)
        foods.append({"template": "templates/cooking/%s.json" % file_name(kind), "name": kind,
                      "position": world([x0 - 0.19 + 0.19 * col, y, z - 0.02]),
                      "set": {"Cuttable": {"homeTransform": CONTAINER}, "TransformRestrainer": {"reference": LIMITS}}})
    return ms.obj("Shelf", [], parts), foods


def knife():
    """The chopping knife over the block. The rig's first child is the
    knife's working pose, its second the knife; the knife's first child (its
    blade and handle, rocking about the pivot "Soket") shows once cutting
    begins. While the finger is down the blade cuts what it touches.

    The blade lies across the view, its broad side to the camera, so it
    reads as a knife from above. The knife's own point aims a step beyond
    the finger; the blade hangs that step back from it, so that the blade
    lies under the finger. The knife's point keeps inside "KnifeArea", a
    rectangle over the block small enough that the whole blade stays over
    the block however the knife is turned and rocks; over all of it the
    knife follows the finger."""
    ms = _ms()
    rig_y = BLOCK[1] + 0.2
    blade_len = 0.15
    blade_low = 0.03 + 0.025  # the blade's edge, under the pivot
    blade_thick = 0.003       # half the blade's thickness
    # How far the blade's edge reaches from the knife's point: across, towards
    # the player and away from the player. The knife turns up to 20 degrees
    # either way from facing the player and rocks the blade 25 degrees
    # about its length, which swings the edge away from the player.
    turn, swing = math.radians(20), blade_low * math.sin(math.radians(25))
    step = KNIFE_AIM_STEP / KITCHEN_SCALE
    reach_x = (step + swing) * math.sin(turn) + blade_len / 2 * math.cos(turn) + blade_thick
    reach_near = step * math.cos(turn) + blade_len / 2 * math.sin(turn) + blade_thick
    reach_far = -step * math.cos(turn) + blade_len / 2 * math.sin(turn) + swing + blade_thick
    margin = 0.004
    near = BLOCK[2] - BLOCK_SIZE[2] / 2 + reach_near + margin
    far = BLOCK[2] + BLOCK_SIZE[2] / 2 - reach_far - margin
    area_half = [round(BLOCK_SIZE[0] / 2 - reach_x - margin, 4), round((far - near) / 2, 4)]
    blade = ms.obj("Soket", [], [
        ms.obj("Blade", [ms.mesh("box", (blade_len, 0.05, 0.006), "steel"),
                         {"type": "BoxCollider", "size": [blade_len, 0.05, 0.006], "isTrigger": True},
                         {"type": "FractureBlade"}], [
            # The spine along its top and the tip's slant make the blade read as one.
            ms.part("Spine", "box", (blade_len, 0.008, 0.008), "pan_metal", (0, 0.025, 0)),
            ms.part("Tip", "box", (0.035, 0.035, 0.0065), "steel", (blade_len / 2 - 0.006, -0.004, 0),
                    rotation=(0, 0, 45)),
        ], position=(0, -0.03, 0)),
        ms.part("Bolster", "box", (0.012, 0.04, 0.014), "pan_metal", (-blade_len / 2 - 0.006, -0.018, 0)),
        ms.part("Handle", "capsule", (0.022, 0.1, 0.022), "wood_dark", (-blade_len / 2 - 0.06, -0.012, 0),
                rotation=(0, 0, 90)),
    ], position=(0, 0, round(KNIFE_AIM_STEP / KITCHEN_SCALE, 4)), active=False)
    movement = {"type": "KnifeNewMovement", "cam": "Main Camera", "limitX": KNIFE_LIMIT_X, "newX": KNIFE_LIMIT_X,
                "limitY": KNIFE_LIMIT_Y, "deadZone": 0, "lockY": True, "y_CutPosition": -0.17,
                "soket": K + "/KnifeRig/Knife/Soket", "cutArea": K + "/KnifeRig/KnifeArea", "cutHalf": area_half}
    return ms.obj("KnifeRig", [{"type": "KnifeController"}], [
        ms.obj("WorkPose", position=(0, -0.1, 0)),
        ms.obj("Knife", [movement], [blade], position=(0.34, -0.1, 0.05), rotation=(0, 180, 0)),
        ms.obj("KnifeArea", position=(0, -0.1, round((near + far) / 2 - BLOCK[2], 4))),
    ], position=(BLOCK[0], rig_y, BLOCK[2]))


# How far beyond the finger the knife's own point aims (world units, along
# the world's forward axis). The blade hangs this far back from that point,
# towards the player (the knife stands turned round, so its local forward
# is the world's back), so that the blade lies where the finger is and cuts
# what the finger passes over.
KNIFE_AIM_STEP = 0.35

# The viewport ranges of the knife's point (x from the left, y from the
# bottom): the whole view, since "KnifeArea" keeps the blade over the block.
KNIFE_LIMIT_X = [0, 1]
KNIFE_LIMIT_Y = [0, 1]


def knife_stand():
    """The knife shown on the counter until the ingredients are in: it glows
    when the third is chosen and an arrow points at it."""
    ms = _ms()
    return ms.obj("KnifeStand", [ms.mesh("box", (0.07, 0.12, 0.07), "wood_dark"),
                                 {"type": "BoxCollider", "size": [0.07, 0.12, 0.07]}], [
        ms.obj("Hint", [ms.mesh("cone", (0.04, 0.05, 0.04), "hint")], position=(0, 0.13, 0), rotation=(180, 0, 0),
               active=False),
        ms.part("Handles", "box", (0.05, 0.05, 0.02), "steel", (0, 0.08, 0)),
    ], position=(BLOCK[0] + 0.33, COUNTER_TOP + 0.06, BLOCK[2] + 0.22))


def pan():
    """The pan on the stove: an open pan (its walls are colliders, its look a
    disc and a rim) with its animation controller, the flame under it, the
    steam over it. Pieces and meatballs stay inside its walls."""
    ms = _ms()
    # As wide as the block, so that every piece on the block drops into it.
    half, wall_h = PAN_HALF, 0.1
    # Above each wall an untappable guard (layer 2, like the flecks) keeps a
    # piece the spoon flings in the pan, without standing between a tap and
    # the bottles behind the pan.
    guard_h = 0.2
    walls = []
    # Thick walls, grown outwards from the inside face, so that no piece
    # squeezed against one by the spoon is pushed through it.
    t = 0.06
    out = half - 0.01 + t / 2
    for name, (x, z), (sx, sz) in (("WallN", (0, out), (2 * out + t, t)), ("WallS", (0, -out), (2 * out + t, t)),
                                   ("WallE", (out, 0), (t, 2 * out + t)), ("WallW", (-out, 0), (t, 2 * out + t))):
        walls.append(ms.obj(name, [{"type": "BoxCollider", "size": [sx, wall_h, sz]}], position=(x, wall_h / 2, z),
                            layer=PAN_LAYER))
        walls.append(ms.obj(name + "Guard", [{"type": "BoxCollider", "size": [sx, guard_h, sz]}],
                            position=(x, wall_h + guard_h / 2, z), layer=2))
    look = ms.obj("Look", [], [
        ms.part("Bottom", "cylinder", (2 * half + 0.04, 0.015, 2 * half + 0.04), "pan_metal", (0, 0.0075, 0)),
        ms.part("Rim", "torus", (2 * half + 0.04, 0.035, 2 * half + 0.04), "pan_metal", (0, 0.05, 0)),
        ms.part("Handle", "capsule", (0.03, 0.22, 0.03), "wood_dark", (half + 0.13, 0.05, 0), rotation=(0, 0, 80)),
    ])
    return ms.obj("Pan", [{"type": "Animator", "controllerFile": "anims/Pan.controller.json"}], [
        look,
        # A thick bottom under the same top, so that no thin piece pushed
        # down by the spoon slips through it.
        ms.obj("Bottom", [{"type": "BoxCollider", "size": [2 * half, 0.1, 2 * half]}], position=(0, -0.035, 0),
               layer=PAN_LAYER),
    ] + walls + [
        ms.obj("Steam", [sized({"type": "ParticleEffect", "kind": "steam", "color": [1, 1, 1, 0.9], "duration": 1.5,
                                "rate": 40, "speed": 0.25, "size": 0.05})], position=(0, 0.1, 0)),
    ], position=PAN)


def stove():
    ms = _ms()
    side = 2 * PAN_HALF + 0.1
    return ms.obj("Stove", [ms.mesh("box", (side, 0.04, side), "stove"),
                            {"type": "BoxCollider", "size": [side, 0.04, side]}], [
        ms.obj("Fire", [], [
            ms.part("Ring", "torus", (side - 0.02, 0.015, side - 0.02), "flame", (0, 0.022, 0)),
            ms.obj("Flames", [sized({"type": "ParticleEffect", "kind": "sparkles", "color": [1, 0.55, 0.1, 1],
                                     "loop": True, "playOnAwake": True, "rate": 40, "speed": 0.12, "size": 0.025})],
                   position=(side / 2 - 0.03, 0.03, 0)),
        ], active=False),
    ], position=(PAN[0], COUNTER_TOP + 0.02, PAN[2]))


def bottle(name, x, material, pour_color):
    ms = _ms()
    return ms.obj(name, [ms.mesh("cylinder", (0.05, 0.15, 0.05), material),
                         {"type": "BoxCollider", "size": [0.06, 0.16, 0.06]},
                         {"type": "Condiments", "restrainer": K + "/PourLine", "effects": K + "/" + name + "/Pour"}], [
        ms.part("Cap", "cone", (0.03, 0.04, 0.03), material, (0, 0.095, 0)),
        ms.obj("Pour", [sized({"type": "ParticleEffect", "kind": "splatter", "color": pour_color, "loop": True,
                               "playOnAwake": True, "rate": 50, "speed": 0.5, "size": 0.012})],
               position=(0, 0.12, 0), active=False),
    ], position=(x, COUNTER_TOP + 0.08, PAN[2] + PAN_HALF + 0.2), layer=TOOL_LAYER)


def spoon():
    """The stirring spoon over the pan: it follows the finger once the player
    stirs, and its bowl pushes the pieces about."""
    ms = _ms()
    pivot = K + "/Spoon/Soket"
    s = {"type": "SpoonNewController", "cam": "Main Camera", "isSpoon": True, "lockY": True, "soket": pivot,
         "spoon": pivot + "/Bowl", "limitX": [0.25, 0.75], "limitY": [0.4, 0.8],
         # Small circles on the stirring control sweep the pan.
         "stirControl": UI + "/StirPrompt/Mixer", "stirReach": 3.5, "deadZone": 0,
         # The bowl (0.03 across) stays clear of the walls by more than a
         # meatball, so that none is squeezed between them.
         "stirArea": K + "/PanTarget", "stirHalf": round(PAN_HALF - 0.03 - 2 * MEATBALL_RADIUS - 0.02, 3),
         "lb_x": [0.3, 0.63], "lb_y": [0.3, 0.5], "lu_x": [0.3, 0.63], "lu_y": [0.45, 0.62],
         "ru_x": [0.6, 0.7], "ru_y": [0.45, 0.62], "rb_x": [0.6, 0.7], "rb_y": [0.3, 0.5]}
    return ms.obj("Spoon", [s, {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], [
        ms.obj("Soket", [], [
            ms.obj("Bowl", [ms.mesh("sphere", (0.05, 0.02, 0.06), "wood"),
                            {"type": "SphereCollider", "radius": 0.03}, {"type": "SpoonForce", "pivot": pivot}],
                   position=(0, -0.1, 0)),
            # The handle leans back from the bowl, away from the camera.
            ms.part("Stick", "capsule", (0.016, 0.26, 0.016), "wood", (0, -0.016, 0.1), rotation=(50, 0, 0)),
        ]),
    ], position=(PAN[0] + 0.05, PAN[1] + 0.16, PAN[2] - 0.02))


def kitchen(level, shelf_objects):
    ms = _ms()
    counter = ms.obj("Counter", [ms.mesh("box", (1.9, COUNTER_TOP, 0.75), "counter"),
                                 {"type": "BoxCollider", "size": [1.9, COUNTER_TOP, 0.75]}], [
        # Loose pieces stay over the counter top, whatever knocks them.
        # (The reach is in world units.)
        ms.obj("Limits", [{"type": "RestrainerReference", "min": world([0.9, 0, 0.32]),
                           "max": world([0.9, 0.36 + 0.02, 0.32])}]),
        ms.part("Top", "box", (1.92, 0.02, 0.77), "counter_top", (0, COUNTER_TOP / 2, 0)),
    ], position=(-1.95, COUNTER_TOP / 2, 0.9))
    block = ms.obj("ChoppingBlock", [ms.mesh("box", BLOCK_SIZE, "wood"),
                                     {"type": "BoxCollider", "size": list(BLOCK_SIZE)},
                                     {"type": "ChoppingBlock"}],
                   position=(BLOCK[0], BLOCK[1] - 0.02, BLOCK[2]))
    clock = ms.obj("Clock", [ms.mesh("cylinder", (0.2, 0.02, 0.2), "plate")], [
        # The second hand turns 6 degrees a second: 0.12 a physics step.
        ms.obj("Hand", [{"type": "RotatingObject", "angle": -0.12, "axis": 2}], [
            ms.part("Pointer", "box", (0.008, 0.005, 0.08), "eye_black", (0, 0.012, 0.035))]),
    ], position=(-2.0, 1.75, 1.72), rotation=(-90, 0, 0))
    # A price tag on the lower board's edge, turned to the camera.
    sign = ms.obj("ShelfTag", [{"type": "LookAtCamera"}], [
        ms.part("Board", "box", (0.1, 0.035, 0.004), "sign"),
        ms.part("Stripe", "box", (0.08, 0.008, 0.005), "tomato", (0, 0, -0.001)),
    ], position=(-2.3, 0.96, 1.16))
    poses = ms.obj("Poses", [], [
        pose("Main", local((0, 1.42, -1.45)), (16, 0, 0)),
        pose("Choosing", (-2.3, 1.28, 0.28), (6, 0, 0)),
        pose("Cutting", (BLOCK[0], 1.34, 0.3), (44, 0, 0)),
        pose("Cooking", (PAN[0], 1.36, 0.28), (46, 0, 0)),
    ])
    room = [ms.obj("Floor", [ms.mesh("box", (3.2, 0.04, 2.6), "floor"), {"type": "BoxCollider", "size": [3.2, 0.04, 2.6]}],
                   position=(-1.95, -0.02, 0.6)),
            ms.part("Wall", "box", (3.2, 2.4, 0.05), "wall", (-1.95, 1.2, 1.85))]
    return ms.obj(K, [], room + [
        counter, block, shelf_objects, knife(), knife_stand(), stove(), pan(),
        ms.obj("PourLine", position=(PAN[0], PAN[1] + 0.3, PAN[2])),
        bottle("Ketchup", PAN[0] + 0.24, "ketchup", [0.85, 0.1, 0.08, 1]),
        bottle("Mustard", PAN[0] + 0.32, "mustard", [1, 0.8, 0.1, 1]),
        spoon(), clock, sign, poses,
        ms.obj("FollowTarget", position=local((0, 1.42, -1.45)), rotation=(16, 0, 0)),
        ms.obj("TablePoint", position=(BLOCK[0], BLOCK[1] + 0.055, BLOCK[2])),
        ms.obj("PotPoint", position=(PAN[0], PAN[1] + 0.26, PAN[2])),
        ms.obj("PanTarget", position=(PAN[0], PAN[1] + 0.05, PAN[2])),
    ], scale=[KITCHEN_SCALE] * 3)


def food_container():
    """Where the chosen foods, their pieces and the meatballs live: on the
    block, in the pan, then on the plate."""
    return _ms().obj(CONTAINER, position=world(BLOCK), scale=[KITCHEN_SCALE] * 3)


def plate():
    """The plate the meatballs are served on, with a low rim that keeps them on it."""
    ms = _ms()
    half = 0.15
    rims = [ms.obj("Rim%d" % i, [{"type": "BoxCollider", "size": list(size)}], position=pos)
            for i, (pos, size) in enumerate((((0, 0.02, half), (2 * half, 0.03, 0.01)),
                                             ((0, 0.02, -half), (2 * half, 0.03, 0.01)),
                                             ((half, 0.02, 0), (0.01, 0.03, 2 * half)),
                                             ((-half, 0.02, 0), (0.01, 0.03, 2 * half))))]
    return ms.obj("Plate", [ms.mesh("cylinder", (0.34, 0.012, 0.34), "plate"),
                            {"type": "BoxCollider", "size": [0.3, 0.012, 0.3]}], rims + [
        ms.part("Rim", "torus", (0.35, 0.02, 0.35), "plate", (0, 0.008, 0)),
        ms.obj("ServePoint", position=(0, 0.006 + 0.14 + MEATBALL_RADIUS + 0.02, 0)),
        ms.obj("EndGoal", position=(0, 0.05, 0)),
    ], position=(PLATE[0], PLATE[1] + 0.006, PLATE[2]))


# ---------------------------------------------------------------- the HUD

def cooking_ui():
    ms = _ms()
    W = ms.W

    def button(name, label, call, color, pos, size=(260, 86), active=False, extra=()):
        return ms.obj(name, [ms.image(size, color, radius=22), ms.button("CookingManager." + call, "CookingManager")], [
            ms.obj("Text", [ms.text(label, (size[0] - 20, size[1] - 6), 40, bold=True)])] + list(extra),
            position=pos, active=active)

    def check(i):
        x = W / 2 + (i - 1) * 76
        return ms.obj("Check%d" % (i + 1), [ms.image((60, 60), [1, 1, 1, 0.9], radius=12),
                                            {"type": "CheckToggle", "toggler": "%s/Checks/Check%d/Tick" % (UI, i + 1)}], [
            ms.obj("Tick", [ms.image((44, 44), "#3CC864", sprite="circle")], active=False)], position=(x, 0, 0))

    # The pick-three prompt sits in the check list: both go when cutting begins.
    pick3 = ms.obj("Pick3", [], [
        ms.obj("Items", [], [
            ms.obj("Panel", [ms.image((400, 70), [0.1, 0.08, 0.2, 0.75], radius=20)]),
            ms.obj("Text", [ms.text("PICK 3 INGREDIENTS", (380, 60), 34, "#FFD23F", bold=True)]),
        ]),
        # The hand points at the lower board's middle food, not at the boxes.
        ms.obj("Hand", [ms.image((64, 64), "#FFFFFF", sprite="hand")], position=(40, 452, 0), rotation=(0, 0, 10)),
    ], position=(W / 2, -75, 0), active=False)
    tap_to_cook = ms.obj("TapToCook", [ms.text("TAP TO COOK", (220, 44), 26, "#FFD23F", bold=True)],
                         position=(0, -62, 0))
    # While cutting: what to do, a hand swaying across the block, and the
    # pieces cut so far.
    hold_to_cut = ms.obj("HoldToCut", [], [
        ms.obj("Panel", [ms.image((440, 64), [0.1, 0.08, 0.2, 0.75], radius=20)]),
        ms.obj("Text", [ms.text("SWIPE ACROSS THE FOOD", (420, 56), 32, "#FFD23F", bold=True)]),
        ms.obj("Count", [ms.text("0 PIECES", (300, 44), 28, "#FFFFFF", bold=True)], position=(0, 56, 0)),
        ms.obj("Hand", [ms.image((72, 72), "#FFFFFF", sprite="hand")], position=(40, 520, 0), rotation=(0, 0, 10)),
    ], position=(W / 2, 190, 0), active=False)
    mixer = ms.obj("Mixer", [ms.image((150, 150), [1, 0.95, 0.85, 0.92], sprite="circle"),
                             {"type": "PointerEvents",
                              "onPointerDown": [{"target": "CookingManager", "call": "CookingManager.OnDown"}],
                              "onPointerUp": [{"target": "CookingManager", "call": "CookingManager.OnUp"}],
                              "onDrag": [{"target": "CookingManager", "call": "CookingManager.OnDragMixer"}],
                              "onEndDrag": [{"target": "CookingManager", "call": "CookingManager.OnLetGoMixer"}]}], [
        ms.obj("Icon", [ms.image((90, 90), "#C8783C", sprite="circle")], [
            ms.obj("Text", [ms.text("STIR", (90, 40), 26, bold=True)])])], position=(0, 620, 0), active=False)
    # The stirring prompt holds the stirring control: both fade when the meal is served.
    stir = ms.obj("StirPrompt", [{"type": "CanvasGroup", "alpha": 0}], [
        ms.obj("Text", [ms.text("HOLD AND STIR", (360, 56), 36, "#FFFFFF", bold=True)]), mixer], position=(W / 2, 210, 0))
    return ms.obj(UI, [{"type": "Canvas", "sortingOrder": 3}], [
        # High enough that the boxes cover none of the upper board's foods.
        ms.obj("Checks", [], [check(i) for i in range(3)] + [pick3], position=(0, 250, 0), active=False),
        hold_to_cut,
        # Off to the right, clear of the block and of the chat, so that no
        # chopping finger lands on it.
        button("CookButton", "COOK!", "StartCooking", "#FF8C28", (W - 130, 862, 0), size=(220, 80),
               extra=[tap_to_cook]),
        stir,
        button("ServeButton", "SERVE!", "StartEating", "#3CC864", (W / 2, 680, 0)),
    ])


# ---------------------------------------------------------------- the scene

def cooking_manager(level):
    import audience
    cm = {"type": "CookingManager", "_virtualCam": "CameraRig", "_followTarget": K + "/FollowTarget",
          "_mainCameraLocation": K + "/Poses/Main", "_choosingLocation": K + "/Poses/Choosing",
          "_cuttingLocation": K + "/Poses/Cutting", "_cookingLocation": K + "/Poses/Cooking",
          "_foodContainer": CONTAINER, "_tableTransformPoint": K + "/TablePoint", "_foodCount": 3,
          "_checkContainer": UI + "/Checks", "checks": [UI + "/Checks/Check%d" % (i + 1) for i in range(3)],
          "interactLayer": COOKING_TAPS, "glowMaterial": "highlight", "_knifeTrigger": K + "/KnifeStand",
          "_kController": K + "/KnifeRig", "holdToCut": UI + "/HoldToCut", "_cutCount": UI + "/HoldToCut/Count", "_stirCook": UI + "/StirPrompt", "_cookBtn": UI + "/CookButton",
          "_mixerImg": UI + "/StirPrompt/Mixer", "_cookingPotTransform": K + "/PotPoint",
          # A piece knocked off the block drops in with its middle inside the walls.
          "panReach": [round(PAN_HALF - 0.01 - 0.02, 4)] * 2, "_cookingPan": K + "/Pan",
          "_fireEffect": K + "/Stove/Fire", "cloud": K + "/Pan/Steam",
          "meatball": "templates/cooking/Meatball.json", "badMeatball": "templates/cooking/BadMeatball.json",
          "panTarget": K + "/PanTarget", "bar": audience.TOP_PANEL + "/MoodBar", "pick3": UI + "/Checks/Pick3",
          "doneParticle": "Main Camera/Done", "gloveMat": "highlight", "tabToCook": UI + "/CookButton/TapToCook",
          "pick3Items": UI + "/Checks/Pick3/Items", "hand": UI + "/Checks/Pick3/Hand", "_timeToCook": level.get("timeToCook", 5),
          "_transferToEatBtn": UI + "/ServeButton", "_plateTransform": "Plate/ServePoint",
          "_endGoalContainer": "Plate/EndGoal"}
    cm.update(audience.COOKING_CHAT)
    return cm


def held_copy(name):
    """What the streamer's hand shows of a meatball or a shelf ingredient."""
    d = 2 * MEATBALL_RADIUS
    if name in ("Meatball", "Bad Meatball"):
        return _ms().obj(name, [_ms().mesh("sphere", (d, d, d), "meatball" if name == "Meatball" else "meatball_bad")],
                         active=False)
    f = INGREDIENTS[name]
    return _ms().obj(name, [_ms().mesh(f["shape"], f["size"], f["mat"])], active=False, rotation=f.get("rotation"))


HELD = "Streamer/RightUpperArm/RightLowerArm/RightHand/Held/"


def streamer_with_meatballs():
    """The studio's streamer, who can also hold a meatball. The level
    composer adds the copies of the level's shelf ingredients."""
    s = _ms().streamer()
    arm = next(c for c in s["children"] if c["name"] == "RightUpperArm")
    held = arm["children"][0]["children"][0]["children"][0]
    for name in ("Meatball", "Bad Meatball"):
        held["children"].append(held_copy(name))
        s["components"][2]["targetFoods"].append(HELD + name)
    return s


def ingredient_data(kind):
    """What the level composer knows of a shelf ingredient: its template,
    whether the streamer likes it, where it stands in each shelf slot, and
    its copy in the streamer's hand."""
    slots = [f["position"] for f in shelf([kind] * SHELF_SLOTS)[1]]
    return {"template": "templates/cooking/%s.json" % file_name(kind), "wanted": INGREDIENTS[kind]["happy"],
            "slots": slots, "held": held_copy(kind), "shape": INGREDIENTS[kind]["shape"],
            "size": list(INGREDIENTS[kind]["size"])}


SHELF_SLOTS = 6  # two boards of three


def write_parts(write):
    """The parts of a cooking level: its camera and camera rig, its game
    manager, its streamer, and the kitchen with the plate, the cooking HUD
    and the cooking manager. The shelf's foods come from the level."""
    ms = _ms()
    gm = ms.game_manager()
    gm["components"][0]["cookingManager"] = "CookingManager"
    # The start tap also sends the camera to the shelf.
    ui = gm["children"][0]
    start = next(c for c in ui["children"] if c["name"] == "StartUI")
    tap = next(c for c in start["children"] if c["name"] == "TapArea")
    next(c for c in tap["components"] if c["type"] == "Button")["onClick"].append(
        {"target": "CookingManager", "call": "CookingManager.StartChoosing"})
    # The mood bar shows once the meal is served.
    gameplay = next(c for c in ui["children"] if c["name"] == "GameplayUI")
    top = gameplay["children"][0]["children"][0]
    next(c for c in top["children"] if c["name"] == "MoodBar")["active"] = False
    cam = ms.camera()
    cam["children"] = [ms.obj("Done", [{"type": "ParticleEffect", "kind": "sparkles", "color": "#FFE066",
                                        "duration": 0.8, "rate": 60, "speed": 0.3, "size": 0.02}],
                              position=(0, -0.12, 0.6))]
    rig = ms.obj("CameraRig", [{"type": "VirtualCamera", "follow": K + "/FollowTarget", "smoothing": 0}],
                 position=(0, 1.42, -1.45), rotation=(16, 0, 0))
    shelf_obj, _ = shelf([])
    write("templates/parts/cooking/Camera.json", ms.part_file([cam, rig]))
    write("templates/parts/cooking/GameManager.json", ms.part_file([gm]))
    write("templates/parts/cooking/Streamer.json", ms.part_file([streamer_with_meatballs()], held=HELD))
    shelved = shelf(["Tomato"])[1][0]["set"]  # what every shelf food's instance sets
    write("templates/parts/cooking/Kitchen.json", ms.part_file(
        [kitchen({}, shelf_obj), food_container(), plate(), cooking_ui(),
         ms.obj("CookingManager", [cooking_manager({})])],
        shelfSet=shelved))
