#!/usr/bin/env python3
"""Writes the shared parts the level scenes are composed of (the studio,
the streamers, the chat, the HUD and result screens, the food panel, the
kitchen) under content/templates/parts/, the food and ingredient templates,
the start-up scene, and content/foods.json, the food kinds the level files
may name. A level itself is a short file under content/levels/ that the
game composes from these parts when it loads it (docs/LEVELS.md).

Run it after changing a part, then check with `feast-sim --check`. The
generator is the one source of these files: `make_scenes.py --check` writes
nothing and fails when a checked-in file differs from what it would write
(scripts/test runs it)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "scene_parts"))
import base  # noqa: E402  the scene helpers and the file writer
import audience  # noqa: E402  the chat, the HUD counters, the final bar, the tutorial hand
import studio  # noqa: E402  the studio, the game manager with its screens, the streamer, the table foods
import bonus  # noqa: E402  the food panel, the other two streamers
import cooking  # noqa: E402  the kitchen, its tools and HUD, the ingredients


def main():
    write = base.write
    for kind in studio.FOODS:
        write("templates/foods/%s.json" % base.file_name(kind), studio.food_template(kind))
    write("scenes/Startup.json", {"name": "Startup", "objects": [base.obj("Loader", [{"type": "Loader"}])]})
    write("templates/parts/Camera.json", base.part_file([studio.camera()]))
    write("templates/parts/GameManager.json", base.part_file([studio.game_manager()]))
    write("templates/parts/Tutorial.json", base.part_file(audience.tutorial_objects()))
    unlocked = audience.final_bar_objects(unlock="Burger")[0]["children"][-1]["children"]
    write("templates/parts/FoodUnlocked.json", base.part_file(unlocked))
    write("templates/parts/Chat.json", base.part_file(audience.chat_objects()))
    write("templates/parts/Studio.json", base.part_file(studio.studio()))
    write("templates/parts/streamers/PlayerControllerV2.json", base.part_file([studio.streamer()], held=studio.HELD))
    bonus.write_all(base.ROOT)
    cooking.write_templates(write)
    cooking.write_parts(write)
    write("foods.json", {"table": studio.table_data(),
                         "foods": {k: studio.food_data(k) for k in studio.FOODS},
                         "ingredients": {k: cooking.ingredient_data(k) for k in cooking.INGREDIENTS}})


if __name__ == "__main__":
    main()
    for stale in base.STALE:
        print("error: %s differs from what scripts/make_scenes.py writes: change the generator, "
              "then run scripts/make_scenes.py" % stale)
    sys.exit(1 if base.STALE else 0)
