#!/usr/bin/env python3
"""Writes docs/LEVELS.md: the campaign in build order, from the level files
and from a run of the good and the wrong bot on each level (feast-sim, seed
1). For each level: its kind, its foods, how many wanted foods make the
meal, the hot and the bad foods, the good bot's time and stars, the wrong
bot's result, and what the level brings that no level before it had.

The curve: each level of the main line (the eating levels of the usual
streamer, and the cooking levels among themselves) is scored by what makes
it harder to read and to finish; a level that scores below the one before
it on its line is flagged. The bonus levels and the other streamers are
changes of pace and are not scored. A "New food unlocked!" that no level of
the next two brings is flagged too.

usage: scripts/levels_doc.py [--sim PATH]   (default build/release/feast-sim)

The document records a digest of the level files; a test fails when they
have changed since it was written, and the campaign test compares its own
runs with the rows."""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
CONTENT = os.path.join(ROOT, "content")
OUT = os.path.join(ROOT, "docs", "LEVELS.md")
V2 = "PlayerControllerV2"
STREAMERS = {V2: "the streamer", "PlayerController": "the easy-going streamer (eats the whole table, never fails)",
             "PlayerControllerV3": "the full-face streamer (every food fills the face)"}


HEAD = r'''# Levels

A level is one short file under content/levels/, listed by build index in
content/build.json. The game composes its scene from the shared parts under
content/templates/parts/ when it loads it (docs/ARCHITECTURE.md, Levels).
This page is written by `scripts/levels_doc.py` from the level files and a
run of the good and the wrong bot on each level: run it after changing a
level (a test fails while it is out of date).

## Adding a level

1. Write content/levels/NAME.json, for instance

   ```json
   {
     "kind": "eating",
     "about": "What the level is for, in a few words",
     "wanted": 4,
     "foods": [
       {"food": "Burger", "at": [-0.2, 0.15]},
       {"food": "Onion", "at": [0.1, -0.08]}
     ],
     "finalBar": {"value": 50, "drain": 25, "unlock": "Cookie"}
   }
   ```

2. List it in content/build.json where it belongs in the campaign (the
   build index is the level number the player sees).
3. `build/release/feast-sim --check` names the file and the field of any
   mistake; `feast --scene N --watch` shows the level and starts it again
   each time its file or a part it uses is saved (a file that does not load
   leaves the last good level on screen and prints why).
4. `scripts/levels_doc.py` to bring this page up to date.

## The fields of a level file

| Field | Kinds | Meaning |
|---|---|---|
| `kind` | all | `"eating"`, `"bonus"` (the food panel comes up first) or `"cooking"` (shelf, knife, pan, then the meatballs) |
| `about` | all | a line for this page |
| `streamer` | eating | `"PlayerControllerV2"` (the default), `"PlayerController"` (eats the whole table, always completes) or `"PlayerControllerV3"` (every food fills the face); a part of that name must exist under templates/parts/streamers/ |
| `wanted` | all but `PlayerController` | how many wanted foods fill the streamer's face (the face's step); the meal itself is every wanted food on the table |
| `eatTime` | all | seconds the streamer takes over a food (default 1.4) |
| `breakTime` | all | the chat grants one break (default false) |
| `tutorial` | all | the pointing hand of the first level |
| `foods` | eating, bonus | the table: `{"food": name, "at": [x, z]}`, x across the table (the streamer's right hand is -x), z back from its front edge at -0.16; the checker refuses a food over an edge or half on the cloth |
| `panel` | bonus | the food panel's buttons, up to four foods; a wanted food fills the table with copies, an unwanted one drops one piece and locks its button |
| `copies` | bonus | how many copies a wanted panel food puts on the table (default 10) |
| `quota` | bonus | `[{"food": name, "count": n}]`, the panel's food quotas |
| `shelf` | cooking | three to six ingredients, lower board first |
| `stirTime` | cooking | how long the pan must be stirred (default 5) |
| `chatWants` | cooking | what the chat hints at while the player chooses (default: the liked ingredients of the shelf) |
| `finalBar` | all | the completed screen's bar: `value` where it opens (what is still to go, of 100), `drain` how much the level takes off, `unlock` the food it shows as "New food unlocked!" when it runs empty (default: value 100, drain 50, nothing) |
| `parts` | all | `{"Studio": "templates/parts/....json"}`: another file for one of the kind's parts |

The foods a level may name, and the shelf's ingredients, are in
content/foods.json (written by scripts/make_scenes.py with their templates);
a new food kind is a new entry of `FOODS` in scripts/scene_parts/studio.py
(its look from the shapes and materials, its sounds by index).

## Saved levels

The store's "Level" is the build index of the level to resume. Levels 1 to
9 of the nine-level build keep their build indices (the campaign's new
levels come after them), so a saved level keeps meaning the same level; a
saved index beyond the build resumes at level 1, as before.

## The score of the curve

Eating levels of the usual streamer: the meal (wanted foods on the table),
twice the foods to leave, the hot foods, one for a break and one for an
eating time of 1.2 s or less. Cooking levels: the spoiled ingredients on the
shelf, those with a liked lookalike beside them, and one for more than 5 of
stirring. A level scoring below the one before it on its line is flagged
below; the bonus levels and the other streamers are changes of pace.
'''


def digest(build, files):
    """FNV-1a, 64 bits, over build.json, the level files in build order and
    foods.json: what tests/app/CampaignTest.cpp computes too."""
    h = 0xcbf29ce484222325
    for name in ["build.json"] + files + ["foods.json"]:
        with open(os.path.join(CONTENT, name), "rb") as f:
            for b in f.read():
                h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def run(sim, index, bot):
    out = subprocess.run([sim, "--scene", str(index), "--bot", bot], capture_output=True, text=True, check=True).stdout
    line = [l for l in out.splitlines() if l.startswith("result:")][-1]
    fields = dict(re.findall(r"(\w+)=(\"[^\"]*\"|\S+)", line))
    return fields["state"], int(fields["stars"]), fields["time"]


def good_cell(state, stars, time):
    return "%s %d★ %s s" % (state, stars, time)


def wrong_cell(state, stars, time):
    return "%s %d★" % (state, stars)


def lookalikes(shelf, ingredients):
    """Spoiled ingredients on the shelf with a liked one of the same shape
    and about the same size beside them."""
    n = 0
    for s in shelf:
        if ingredients[s]["wanted"]:
            continue
        for g in shelf:
            a, b = ingredients[s], ingredients[g]
            if b["wanted"] and a["shape"] == b["shape"] and all(
                    abs(x - y) <= 0.15 * max(x, y) for x, y in zip(a["size"], b["size"])):
                n += 1
                break
    return n


def main():
    sim = sys.argv[sys.argv.index("--sim") + 1] if "--sim" in sys.argv else os.path.join(ROOT, "build/release/feast-sim")
    build = json.load(open(os.path.join(CONTENT, "build.json")))["scenes"]
    catalogue = json.load(open(os.path.join(CONTENT, "foods.json")))
    foods, ingredients = catalogue["foods"], catalogue["ingredients"]
    level_files = [f for f in build if f.startswith("levels/")]
    rows, flags, seen = [], [], set()
    last_score = {}
    unlocks = []  # (index, level name, food)
    appear = {}   # food -> first build index
    for index, file in enumerate(build):
        if not file.startswith("levels/"):
            continue
        name = os.path.basename(file)[:-5]
        lvl = json.load(open(os.path.join(CONTENT, file)))
        kind, streamer = lvl["kind"], lvl.get("streamer", V2)
        table = [f["food"] for f in lvl.get("foods", [])]
        panel = lvl.get("panel", [])
        shelf = lvl.get("shelf", [])
        kinds = list(dict.fromkeys(table + panel))
        hot = [k for k in kinds if foods[k]["hot"]]
        bad = [k for k in kinds if not foods[k]["wanted"]] + [k for k in shelf if not ingredients[k]["wanted"]]
        if kind == "cooking":
            meal = 12  # meatballs from the pan; the bad ones are to be left
            label = "cooking"
        elif kind == "bonus":
            meal = sum(foods[k]["wanted"] for k in table) + lvl.get("copies", 10)
            label = "bonus"
        else:
            meal = sum(foods[k]["wanted"] for k in table) if streamer != "PlayerController" else len(table)
            label = "eating" if streamer == V2 else STREAMERS[streamer].split(" (")[0]
        # What no level before brought.
        new = []
        for k in kinds + shelf:
            if k not in seen:
                new.append(k)
                appear.setdefault(k, index)
        marks = []
        if hot: marks.append("hot food")
        if any(not foods[k]["wanted"] for k in kinds): marks.append("bad food")
        if lvl.get("breakTime"): marks.append("a break")
        if kind == "eating" and streamer != V2: marks.append(label)
        if kind == "bonus": marks.append("the food panel")
        if kind == "cooking":
            marks.append("cooking")
            if lookalikes(shelf, ingredients): marks.append("lookalike ingredients")
        if lvl.get("tutorial"): marks.append("the tutorial hand")
        brings = [m for m in marks if m not in seen] + [k for k in new if k not in seen]
        seen.update(marks)
        seen.update(kinds + shelf)
        unlock = lvl.get("finalBar", {}).get("unlock")
        if unlock:
            unlocks.append((index, name, unlock))
        # The curve.
        line, score = None, None
        if kind == "eating" and streamer == V2:
            distract = sum(not foods[k]["wanted"] for k in table)
            score = (meal + 2 * distract + len(hot) + int(bool(lvl.get("breakTime"))) +
                     int(lvl.get("eatTime", 1.4) <= 1.2))
            line = "eating"
        elif kind == "cooking":
            score = len(bad) + lookalikes(shelf, ingredients) + int(lvl.get("stirTime", 5) > 5)
            line = "cooking"
        if line:
            if line in last_score and score < last_score[line][1]:
                flags.append("- **Level %d (%s) is easier than level %d (%s)**: score %d after %d." %
                             (index, name, last_score[line][0], last_score[line][2], score, last_score[line][1]))
            last_score[line] = (index, score, name)
        good = good_cell(*run(sim, index, "good"))
        wrong = wrong_cell(*run(sim, index, "wrong"))
        what = ", ".join(brings) if brings else "–"
        if lvl.get("about"):
            what += " (" + lvl["about"] + ")"
        shown = ", ".join(table + (["panel: " + ", ".join(panel)] if panel else []) + (["shelf: " + ", ".join(shelf)] if shelf else []))
        rows.append("| %d | %s | %s | %s | %d | %s | %s | %s | %s | %s | %s |" % (
            index, name, label, shown, meal, ", ".join(hot) or "–", ", ".join(dict.fromkeys(bad)) or "–",
            good, wrong, "" if score is None else score, what))
    for index, name, food in unlocks:
        if not any(appear.get(food, -1) == i for i in (index + 1, index + 2)):
            flags.append("- **Level %d (%s) unlocks %s**, which none of the next two levels brings." % (index, name, food))

    out = [HEAD.rstrip("\n"), "",
           "<!-- written by scripts/levels_doc.py; level files digest %s -->" % digest(build, level_files), "",
           "## The campaign", "",
           "| # | Level | Kind | Foods | Meal | Hot | Bad | Good bot | Wrong bot | Score | Brings |",
           "|---|---|---|---|---|---|---|---|---|---|---|"] + rows + ["", "## The curve", ""]
    out += flags or ["Every level of the main line scores at least as high as the one before it, and every unlocked food "
                     "comes with one of the next two levels."]
    out.append("")
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    print("wrote docs/LEVELS.md: %d levels, %d flags" % (len(rows), len(flags)))


if __name__ == "__main__":
    main()
