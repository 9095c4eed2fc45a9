"""The studio every eating level plays in: the camera, the game manager with
its HUD, start and result screens and sound player, the set (light, floor,
wall, table with its cloth, microphone), the streamer, and the food kinds
of the table with their templates. The level composer places a level's
foods on the table by the numbers table_data() gives it."""
import audience  # the chat, the HUD counters, the final bar, the tutorial hand
import screens  # the completed and failed screens
from base import *  # noqa: F401,F403  the scene helpers (obj, image, text, mesh, part, W, H, write)

SOUNDS = ["sniff", "chew_soft", "chew_crunch", "chew_squish", "happy", "sad", "laugh", "angry",
          "huhu_happy", "burning_hiss", "vomit", "gulp", "bite_1", "bite_2", "bite_3", "bite_4",
          "star_ding", "wrong_buzzer", "knife_chop", "sizzle_loop", "pick_pop",
          # the screens' and the stream's own sounds, on sources of their own
          "food_tap", "win_jingle", "lose_jingle", "stream_music"]

W, H = 540, 960


UI = "GameManager/UI"


def settings_toggles():
    # The sound and haptics switches, top right of the start screen; the
    # player's choice is kept in the store.
    root = UI + "/StartUI/Settings"

    def switch(name, x, sprite, call):
        return obj(name, [image((64, 64), [0.1, 0.08, 0.2, 0.55], sprite="circle"),
                          button("SettingsToggles." + call, root)],
                   [obj("Icon", [image((40, 40), "#FFFFFF", sprite=sprite)])], position=(x, 140, 0))

    return obj("Settings", [{"type": "SettingsToggles", "soundIcon": root + "/Sound/Icon",
                             "hapticsIcon": root + "/Haptics/Icon"}],
               [switch("Sound", 406, "sound", "ToggleSound"), switch("Haptics", 486, "haptics", "ToggleHaptics")])


def start_ui():
    return obj("StartUI", [{"type": "Canvas", "sortingOrder": 10}, {"type": "CanvasGroup"}], [
        # The start tap starts the level and lets the streamer take taps.
        obj("TapArea", [image((W, H), [0, 0, 0, 0.35]),
                        {"type": "Button", "onClick": [{"target": "GameManager", "call": "GameManager.StartGame"},
                                                       {"target": "Streamer", "call": "PlayerControllerV2.Play"}]}],
            position=(W / 2, H / 2, 0)),
        obj("Title", [text("FEAST LIVE", (480, 90), 72, "#FFD23F", bold=True)], position=(W / 2, 300, 0)),
        obj("Hint", [text("Tap to start the stream", (480, 50), 34)], position=(W / 2, 620, 0)),
        settings_toggles(),
    ])


def gameplay_ui(extra=(), top_extra=()):
    return obj("GameplayUI", [{"type": "Canvas", "sortingOrder": 1}], [
        obj("SafeAreaFilter", [], [
            obj("TopPanel", [image((W, 92), [0.08, 0.06, 0.16, 0.78])], [
                obj("LiveBadge", [image((86, 40), "#E8283C", radius=8)], [
                    obj("Text", [text("LIVE", (86, 40), 26, bold=True)])], position=(-200, 0, 0)),
            ] + list(top_extra), position=(W / 2, 46, 0)),
            obj("LevelText", [text("Level", (300, 48), 34, bold=True)], position=(W / 2, 120, 0)),
        ]),
    ] + list(extra))


def ui_controller():
    """The screens of a level. The level composer gives the final bar its
    numbers and the food it unlocks, and adds the tutorial hand where the
    level asks for it."""
    fields = {"type": "UIController",
              "levelFailed": "GameManager/UI/FailedUI/Panel/LevelFailedText"}
    fields.update(audience.ui_controller_fields())
    clips = ["anims/WinUIAnimation.json", "anims/FailUIAnimation.json", "anims/HandAnimation.json",
             "anims/ScrollBar.json", "anims/CloseScrollBar.json"]
    return obj("UI", [fields, {"type": "ClipPlayer", "clips": clips}], [
        start_ui(), gameplay_ui((), audience.hud_objects()),
        screens.result_screen("CompletedUI", audience.final_bar_objects(**audience.OTHER_FINAL_BAR)),
        screens.result_screen("FailedUI")])


def game_manager():
    return obj("GameManager", [{"type": "GameManager"}], [
        ui_controller(),
        obj("Timer", [{"type": "Timer"}]),
        obj("Transition", [{"type": "Transition"}]),
        obj("Audio", [{"type": "AudioSource"},
                      {"type": "AudioManager", "delayBetweenClip": 0.12, "clips": SOUNDS,
                       "feedbackSource": "GameManager/Audio/Feedback", "musicSource": "GameManager/Audio/Music",
                       "musicVolume": 0.3}],
            [obj("Feedback", [{"type": "AudioSource"}]), obj("Music", [{"type": "AudioSource", "loop": True}])]),
    ])


def camera():
    return obj("Main Camera", [{"type": "Camera", "fieldOfView": 58}], tag="MainCamera",
               position=(0, 1.42, -1.45), rotation=(16, 0, 0))

# ---------------------------------------------------------------- the 3D set

# Each food kind: its name in the chat, whether the streamer wants it, whether
# it is hot, its sounds, and the primitives it is drawn from.
FOODS = {
    "Burger": dict(happy=True, chew=1, bite=(12, 13), parts=[
        ("Bottom", "cylinder", (0.13, 0.03, 0.13), "bun", (0, 0.015, 0)),
        ("Patty", "cylinder", (0.14, 0.025, 0.14), "patty", (0, 0.04, 0)),
        ("Cheese", "box", (0.13, 0.006, 0.13), "cheese", (0, 0.055, 0)),
        ("Lettuce", "cylinder", (0.145, 0.01, 0.145), "lettuce", (0, 0.062, 0)),
        ("Top", "sphere", (0.13, 0.07, 0.13), "bun", (0, 0.075, 0))]),
    "Pizza": dict(happy=True, chew=1, bite=(12, 15), parts=[
        ("Slice", "cone", (0.16, 0.02, 0.16), "crust", (0, 0.01, 0)),
        ("Sauce", "cone", (0.14, 0.01, 0.14), "tomato_sauce", (0, 0.022, 0)),
        ("Pepperoni1", "cylinder", (0.035, 0.006, 0.035), "pepperoni", (0.02, 0.03, 0.01)),
        ("Pepperoni2", "cylinder", (0.03, 0.006, 0.03), "pepperoni", (-0.025, 0.03, -0.02))]),
    "Donut": dict(happy=True, chew=3, bite=(12, 13), parts=[
        ("Ring", "torus", (0.13, 0.045, 0.13), "dough", (0, 0.022, 0)),
        ("Icing", "torus", (0.128, 0.03, 0.128), "icing_pink", (0, 0.038, 0))]),
    "Sushi": dict(happy=True, chew=3, bite=(14, 15), parts=[
        ("Rice", "capsule", (0.06, 0.05, 0.11), "rice", (0, 0.025, 0)),
        ("Salmon", "box", (0.065, 0.015, 0.12), "salmon", (0, 0.055, 0)),
        ("Nori", "box", (0.067, 0.05, 0.02), "nori", (0, 0.03, 0))]),
    "Taco": dict(happy=True, chew=2, bite=(13, 15), parts=[
        ("Shell", "cylinder", (0.14, 0.08, 0.05), "taco_shell", (0, 0.04, 0)),
        ("Filling", "box", (0.12, 0.03, 0.035), "lettuce", (0, 0.08, 0)),
        ("Meat", "box", (0.11, 0.02, 0.03), "patty", (0, 0.09, 0))]),
    "Cake": dict(happy=True, chew=3, bite=(12, 13), parts=[
        ("Sponge", "cylinder", (0.12, 0.07, 0.12), "cake_sponge", (0, 0.035, 0)),
        ("Cream", "cylinder", (0.124, 0.02, 0.124), "cream", (0, 0.075, 0)),
        ("Cherry", "sphere", (0.03, 0.03, 0.03), "cherry", (0, 0.1, 0))]),
    "Fries": dict(happy=True, chew=2, bite=(14, 15), parts=[
        ("Box", "box", (0.09, 0.09, 0.06), "fries_box", (0, 0.045, 0)),
        ("Sticks", "box", (0.08, 0.06, 0.05), "fries", (0, 0.11, 0))]),
    "Ice Cream": dict(happy=True, chew=3, bite=(12, 13), parts=[
        ("Cone", "cone", (0.06, 0.12, 0.06), "cone", (0, 0.06, 0), (180, 0, 0)),
        ("Scoop", "sphere", (0.08, 0.08, 0.08), "icecream", (0, 0.14, 0))]),
    "Meatballs": dict(happy=True, chew=3, bite=(12, 13), parts=[
        ("Ball1", "sphere", (0.055, 0.055, 0.055), "meatball", (-0.03, 0.028, 0)),
        ("Ball2", "sphere", (0.055, 0.055, 0.055), "meatball", (0.03, 0.028, 0.01)),
        ("Ball3", "sphere", (0.055, 0.055, 0.055), "meatball", (0, 0.07, 0.005))]),
    "Broccoli": dict(happy=False, chew=2, bite=(13, 14), parts=[
        ("Stem", "cylinder", (0.035, 0.07, 0.035), "broccoli_stem", (0, 0.035, 0)),
        ("Crown", "sphere", (0.11, 0.08, 0.11), "broccoli", (0, 0.09, 0))]),
    "Onion": dict(happy=False, chew=2, bite=(13, 14), parts=[
        ("Bulb", "sphere", (0.1, 0.09, 0.1), "onion", (0, 0.045, 0)),
        ("Tip", "cone", (0.03, 0.04, 0.03), "stem_green", (0, 0.1, 0))]),
    "Old Fish": dict(happy=False, chew=3, bite=(14, 15), parts=[
        ("Body", "capsule", (0.06, 0.05, 0.16), "fish_bad", (0, 0.03, 0)),
        ("Tail", "cone", (0.05, 0.05, 0.02), "fish_bad", (0, 0.03, -0.09))]),
    "Chili": dict(happy=False, hot=True, chew=2, bite=(13, 14), parts=[
        ("Pod", "capsule", (0.04, 0.04, 0.15), "chili_red", (0, 0.02, 0)),
        ("Stem", "cylinder", (0.012, 0.012, 0.03), "stem_green", (0, 0.02, 0.085))]),
    "Hot Wings": dict(happy=False, hot=True, chew=2, bite=(13, 15), parts=[
        ("Wing1", "capsule", (0.05, 0.04, 0.1), "wing", (-0.024, 0.02, 0)),
        ("Wing2", "capsule", (0.05, 0.04, 0.1), "wing", (0.024, 0.02, 0.01))]),
}

# The streamer's part holds a copy of each of these foods; the level composer
# adds the copy of any later food a level puts on the table.
STREAMER_HOLDS = list(FOODS)

# Foods that came with the longer campaign, each brought in by one level.
FOODS.update({
    "Hot Dog": dict(happy=True, chew=1, bite=(12, 13), parts=[
        ("Bun", "capsule", (0.06, 0.045, 0.17), "bun", (0, 0.0225, 0)),
        ("Sausage", "capsule", (0.035, 0.035, 0.19), "sausage", (0, 0.045, 0)),
        ("Mustard", "box", (0.012, 0.006, 0.13), "mustard", (0, 0.064, 0))]),
    "Cookie": dict(happy=True, chew=2, bite=(13, 14), parts=[
        ("Disc", "cylinder", (0.11, 0.022, 0.11), "cookie", (0, 0.011, 0)),
        ("Chip1", "sphere", (0.018, 0.012, 0.018), "choc", (0.025, 0.024, 0.01)),
        ("Chip2", "sphere", (0.018, 0.012, 0.018), "choc", (-0.02, 0.024, 0.02)),
        ("Chip3", "sphere", (0.018, 0.012, 0.018), "choc", (0.0, 0.024, -0.025))]),
    "Spicy Noodles": dict(happy=False, hot=True, chew=3, bite=(14, 15), parts=[
        ("Bowl", "cylinder", (0.12, 0.06, 0.12), "bowl", (0, 0.03, 0)),
        ("Broth", "cylinder", (0.108, 0.01, 0.108), "broth_red", (0, 0.058, 0)),
        ("Noodles", "torus", (0.07, 0.02, 0.07), "noodles", (0, 0.065, 0))]),
    "Toadstool": dict(happy=False, chew=3, bite=(13, 14), parts=[
        ("Stalk", "cylinder", (0.035, 0.06, 0.035), "stalk", (0, 0.03, 0)),
        ("Cap", "sphere", (0.1, 0.055, 0.1), "toadstool_red", (0, 0.07, 0)),
        ("Spot1", "sphere", (0.02, 0.01, 0.02), "cream", (0.02, 0.095, 0.0)),
        ("Spot2", "sphere", (0.018, 0.01, 0.018), "cream", (-0.022, 0.09, 0.015))]),
    "Pancakes": dict(happy=True, chew=3, bite=(12, 13), parts=[
        ("Stack", "cylinder", (0.12, 0.05, 0.12), "pancake", (0, 0.025, 0)),
        ("Syrup", "cylinder", (0.1, 0.008, 0.1), "syrup", (0, 0.054, 0)),
        ("Butter", "box", (0.03, 0.015, 0.03), "butter", (0, 0.064, 0))]),
})

FOOD_LAYER = 8
# Where the right hand takes a food: beside it on the streamer's side, a little
# behind and above its foot, so that the food sits in front of the hand.
HAND_ON_FOOD = (-0.02, 0.05, 0.06)
HAND_TURN = (0, 0, 0)


def food_visual(kind):
    # Each part: name, shape, size, material, position and, if given, rotation.
    return [part(*p[:5], rotation=p[5] if len(p) > 5 else None) for p in FOODS[kind]["parts"]]


def food_bounds(kind):
    """The box around a food's parts (turned parts keep their box: they are
    turned half or quarter ways round their own axis): its low and high corners."""
    low, high = [1e9] * 3, [-1e9] * 3
    for p in FOODS[kind]["parts"]:
        size, pos = p[2], p[4]
        for i in range(3):
            low[i] = min(low[i], pos[i] - size[i] / 2)
            high[i] = max(high[i], pos[i] + size[i] / 2)
    return low, high


def food_template(kind):
    f = FOODS[kind]
    record = {"type": "TargetFood", "name": kind, "happyFood": f["happy"], "isHot": f.get("hot", False),
              "chewIndex": {"x": f["bite"][0], "y": f["bite"][1]}, "chewingSoundIndex": f["chew"],
              "gloveMat": "highlight", "eatTime": 1.0, "soketPosition": list(HAND_ON_FOOD),
              "soketRotation": list(HAND_TURN)}
    # The collider is the food's own box, a little larger all round so that a
    # finger on its edge still takes it; its floor is the food's, so the food
    # stands on the table rather than above it.
    low, high = food_bounds(kind)
    margin = 0.01
    size = [round(high[i] - low[i] + (2 * margin if i != 1 else margin), 4) for i in range(3)]
    center = [round((low[0] + high[0]) / 2, 4), round(low[1] + size[1] / 2, 4), round((low[2] + high[2]) / 2, 4)]
    return obj(kind, [record, {"type": "Rigidbody", "mass": 0.2},
                      {"type": "BoxCollider", "size": size, "center": center}],
               [obj("Visual", [], food_visual(kind))], tag="Food", layer=FOOD_LAYER)


def hand_copy(kind):
    # The copy shown in the streamer's hand: the same look, no physics.
    return obj(kind, [], food_visual(kind), active=False)


def streamer(level=None):
    """The streamer with a hand copy of every table food. The level composer
    sets how many wanted foods fill the face and the eating time."""
    level = level or dict(foodEatCount=3)
    kinds = STREAMER_HOLDS
    hand_path = "Streamer/RightUpperArm/RightLowerArm/RightHand/Held/"
    controller = {
        "type": "PlayerControllerV2", "eatTime": level.get("eatTime", 1.4), "foodEatCount": level["foodEatCount"],
        "interactLayer": 1 << FOOD_LAYER, "eatMultiplier": 1.3,
        "leftStick": {"Point": "Streamer/Head/EyeL", "FocusRotation": [-25, 0, 0], "LastRotation": [-12, 0, 0]},
        "rightStick": {"Point": "Streamer/Head/EyeR", "FocusRotation": [-25, 0, 0], "LastRotation": [-12, 0, 0]},
        "splatEffect": "Streamer/Head/Mouth/Splat", "vomitEffect": "Streamer/Head/Mouth/VomitFx",
        "cryEffects": ["Streamer/Head/EyeL/Tears", "Streamer/Head/EyeR/Tears"],
        "bodyMesh": "Streamer/Body", "baseColor": [1, 1, 1, 1], "hotColor": [1, 0.45, 0.35, 1],
        "badColor": [0.6, 0.9, 0.4, 1], "targetFoods": [hand_path + k for k in kinds]}

    def arm(side, sign):
        return obj(side + "UpperArm", [mesh("capsule", (0.08, 0.4, 0.08), "shirt", (0, -0.195, 0))], [
            obj(side + "LowerArm", [mesh("capsule", (0.065, 0.38, 0.065), "skin", (0, -0.185, 0))], [
                obj(side + "Hand", [mesh("sphere", (0.08, 0.08, 0.08), "skin")],
                    [obj("Held", [], [hand_copy(k) for k in kinds])] if side == "Right" else [],
                    position=(0, -0.37, 0)),
            ], position=(0, -0.39, 0)),
        ], position=(sign * 0.22, 1.24, 0), rotation=(25, 0, sign * 10))

    fx = lambda name, kind, color, **kw: obj(name, [dict({"type": "ParticleEffect", "kind": kind, "color": color}, **kw)])
    return obj("Streamer", [
        {"type": "Animator", "controllerFile": "anims/Streamer.controller.json",
         "upperArm": "Streamer/RightUpperArm", "lowerArm": "Streamer/RightUpperArm/RightLowerArm",
         "hand": "Streamer/RightUpperArm/RightLowerArm/RightHand"},
        {"type": "InverseKinematic"}, controller], [
        obj("Soket"),
        obj("Body", [{"type": "SkinnedMesh", "color": [1, 1, 1, 1]}, mesh("capsule", (0.42, 0.55, 0.3), "shirt")],
            position=(0, 1.0, 0)),
        obj("Head", [mesh("sphere", (0.3, 0.32, 0.29), "skin")], [
            part("Hair", "sphere", (0.31, 0.2, 0.3), "hair", (0, 0.09, 0.02)),
            obj("EyeL", [mesh("sphere", (0.06, 0.07, 0.03), "eye_white")], [
                part("Pupil", "sphere", (0.03, 0.035, 0.02), "eye_black", (0, 0, -0.012)),
                fx("Tears", "tears", [0.5, 0.8, 1, 1], duration=2.0, loop=True)], position=(-0.06, 0.03, -0.13)),
            obj("EyeR", [mesh("sphere", (0.06, 0.07, 0.03), "eye_white")], [
                part("Pupil", "sphere", (0.03, 0.035, 0.02), "eye_black", (0, 0, -0.012)),
                fx("Tears", "tears", [0.5, 0.8, 1, 1], duration=2.0, loop=True)], position=(0.06, 0.03, -0.13)),
            obj("Jaw", [mesh("sphere", (0.2, 0.1, 0.2), "skin")], [
                part("Lips", "capsule", (0.08, 0.025, 0.02), "mouth", (0, 0, -0.09))], position=(0, -0.1, -0.02)),
            obj("Mouth", [], [fx("Splat", "splatter", [1, 0.8, 0.4, 1], duration=0.4),
                              fx("VomitFx", "vomit", [0.55, 0.8, 0.2, 1], duration=1.5, loop=True, rate=60)],
                position=(0, -0.1, -0.14)),
            part("EarCupL", "cylinder", (0.09, 0.05, 0.09), "headset", (-0.16, 0.0, 0.0), rotation=(0, 0, 90)),
            part("EarCupR", "cylinder", (0.09, 0.05, 0.09), "headset", (0.16, 0.0, 0.0), rotation=(0, 0, 90)),
        ], position=(0, 1.42, 0)),
        arm("Right", -1), arm("Left", 1),
    ], position=(0, 0, 0.38))


def studio():
    return [
        obj("Light", [{"type": "Light", "color": [1, 0.97, 0.92, 1], "intensity": 1.0}], position=(0.5, 3, -1),
            rotation=(50, -30, 0)),
        obj("Floor", [mesh("box", (6, 0.1, 6), "floor"), {"type": "BoxCollider", "size": [6, 0.1, 6]}],
            position=(0, -0.05, 1)),
        obj("Wall", [mesh("box", (6, 4, 0.1), "wall")], position=(0, 2, 1.8)),
        obj("Table", [mesh("box", (1.3, 0.06, 0.62), "table"), {"type": "BoxCollider", "size": [1.3, 0.06, 0.62]}], [
            obj("Cloth", [mesh("box", CLOTH_SIZE, "tablecloth"), {"type": "BoxCollider", "size": list(CLOTH_SIZE)}],
                position=(0, 0.035, CLOTH_CENTER_Z - 0.15)),
            part("LegL", "box", (0.06, 0.72, 0.06), "table", (-0.6, -0.39, 0.25)),
            part("LegR", "box", (0.06, 0.72, 0.06), "table", (0.6, -0.39, 0.25)),
        ], position=(0, 0.72, 0.15)),
        part("Mic", "capsule", (0.04, 0.16, 0.04), "mic", (0.38, 0.88, 0.36), rotation=(-20, 0, 0)),
    ]


# The table top and the cloth from its front edge back to the streamer, under
# the foods (world heights and depths).
TABLE_TOP, TABLE_FRONT = 0.75, -0.16
TABLE_HALF_WIDTH = 0.65
CLOTH_SIZE = (1.32, 0.01, 0.46)
CLOTH_CENTER_Z = TABLE_FRONT + CLOTH_SIZE[2] / 2
CLOTH_TOP, CLOTH_BACK = TABLE_TOP + CLOTH_SIZE[1], CLOTH_CENTER_Z + CLOTH_SIZE[2] / 2

# Where the foods stand, in the order of a level's foods: x across the table
# (the streamer's right hand side is -x), z from the front edge (-0.16) back
# towards the streamer. A level may give its own spots; these serve the others.
# Two rows: low foods in front, tall ones behind in the gaps between them,
# all within the right hand's reach and clear of the resting hands.
FRONT, BACK = -0.08, 0.15
SPOTS = [(-0.27, FRONT), (0.16, FRONT), (-0.08, FRONT), (0.2, BACK), (-0.22, BACK), (0.02, BACK)]


def table_data():
    """How the level composer stands a food on the table: the table top, the
    cloth's top, back edge and the table's front edge (world height and
    depths); each food's box comes with its kind in food_data()."""
    return {"top": TABLE_TOP, "clothTop": CLOTH_TOP, "clothBack": CLOTH_BACK, "front": TABLE_FRONT,
            "left": -TABLE_HALF_WIDTH, "right": TABLE_HALF_WIDTH}


def food_data(kind):
    """What the level composer and the level checks know of a food kind."""
    f = FOODS[kind]
    low, high = food_bounds(kind)
    return {"template": "templates/foods/%s.json" % file_name(kind), "icon": audience.FOOD_PICTURES[kind],
            "wanted": f["happy"], "hot": f.get("hot", False), "low": low, "high": high, "held": hand_copy(kind)}


# Where the streamer's hand copies hang, for the level composer.
HELD = "Streamer/RightUpperArm/RightLowerArm/RightHand/Held/"
