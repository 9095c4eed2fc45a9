#!/usr/bin/env bash
# A chosen food glows: a moment after a tap on a food, the picture around it
# holds the highlight's bright yellow, which the same moment without the tap
# does not.
. "$(dirname "$0")/lib.bash"
start_display

level=$(levels | cut -d' ' -f1)
start=(--scene "$level" --seconds 1.3 --tap 270,700@0.3)  # the start screen takes a tap anywhere
foods=$(feast "${start[@]}" --print-foods --screenshot "$work/plain.png" | grep '^foods:' | tail -1)
# The rightmost food: the chat covers the left of the table.
read -r x y < <(python3 -c '
import re, sys
foods = re.findall(r"\[(.+?) @(-?\d+),(-?\d+) #(\d+)\]", sys.argv[1])
name, x, y, _ = max(foods, key=lambda f: int(f[1]))
print(x, y)' "$foods") || fail "no food on the table of level $level: $foods"
feast "${start[@]}" --tap "$x,$y@1.0" --screenshot "$work/chosen.png" >/dev/null || fail "no picture after the tap"
check gained "$work/plain.png" "$work/chosen.png" $((x - 40)) $((y - 40)) $((x + 40)) $((y + 40)) highlight 0.04 ||
  fail "the food tapped at $x,$y does not glow"
echo "PASS: the food tapped at $x,$y glows"
