#!/usr/bin/env bash
# What the screens say, in the window: the mood bar's colour follows the
# audience (warm while it is full, not once the right foods have emptied it
# a good way), the completed screen's bar grows its achieved part as it
# drains, and the failed screen shows the mood bar's face and RETRY.
. "$(dirname "$0")/lib.bash"
start_display

# The HUD's mood bar fill, near its left end (the bar spans x 312-508 at y 46).
feast --scene 1 --bot good --seconds 2 --screenshot "$work/mood-full.png" >/dev/null || fail "no picture at 2 s"
feast --scene 1 --bot good --seconds 5 --screenshot "$work/mood-lower.png" >/dev/null || fail "no picture at 5 s"
check colour "$work/mood-full.png" 318 42 340 50 red || fail "the full mood bar is not warm"
check colour "$work/mood-lower.png" 318 42 340 50 yellow || fail "the mood bar at 32 has not turned from red"

# Level 2's completed screen: the bar opens with nothing achieved (its pale
# part "still to go" fills it) and ends half achieved, the left half purple.
# The screen comes up at 11.38 s and the bar starts draining 0.6 s later.
bar="82 414 378 426"
feast --scene 2 --bot good --seconds 12 --screenshot "$work/bar-open.png" >/dev/null || fail "no picture at 12 s"
feast --scene 2 --bot good --screenshot "$work/bar-end.png" >/dev/null || fail "no picture of the completed screen"
check colour "$work/bar-open.png" 90 414 150 426 light || fail "the bar does not open all still to go"
check colour "$work/bar-end.png" 90 414 150 426 purple || fail "the achieved part does not show at the left"
check colour "$work/bar-end.png" 300 414 370 426 light || fail "the part still to go does not show at the right"
# shellcheck disable=SC2086
check gained "$work/bar-open.png" "$work/bar-end.png" $bar purple 0.4 || fail "the achieved part did not grow"

# Level 1 lost: the failed panel shows the angry face and RETRY below it.
feast --scene 1 --bot wrong --screenshot "$work/failed.png" >/dev/null || fail "no picture of the failed screen"
check colour "$work/failed.png" 245 325 295 370 yellow || fail "no mood face on the failed panel"
check colour "$work/failed.png" 150 725 200 795 red || fail "no RETRY button below the failed panel"
echo "PASS: the mood bar, the completed screen's bar and the failed screen read right"
