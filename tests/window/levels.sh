#!/usr/bin/env bash
# A level of every kind draws: two seconds in, the picture shows the scene and
# the HUD (the red LIVE badge); after the result screen comes up, it shows
# the result panel, and the two pictures differ.
. "$(dirname "$0")/lib.bash"
start_display

list=$(sample_levels)
[ -n "$list" ] || fail "no playable level in $content/build.json"
echo "levels drawn today: $list"
for level in $list; do
  early="$work/level$level-early.png"
  late="$work/level$level-result.png"
  feast --scene "$level" --bot good --seconds 2 --screenshot "$early" >/dev/null || fail "level $level: no picture at 2 s"
  line=$(feast --scene "$level" --bot good --screenshot "$late" | result_line) || fail "level $level: no picture of the result"
  case "$line" in
    *state=completed* | *state=failed*) ;;
    *) fail "level $level: the bot's run ended without a result screen: $line" ;;
  esac
  check notblank "$early" || fail "level $level: the picture at 2 s is blank"
  check notblank "$late" || fail "level $level: the result picture is blank"
  check differ "$early" "$late" || fail "level $level: the result picture looks like the one at 2 s"
  # The LIVE badge's left end, beside its letters.
  check colour "$early" 30 30 37 62 red || fail "level $level: no red LIVE badge at the top left at 2 s"
  # An empty corner of the result panel, below its last line.
  check colour "$late" 58 575 88 615 light || fail "level $level: no result panel in the result picture"
done
echo "PASS: levels $list draw their scene, HUD and result screen"
