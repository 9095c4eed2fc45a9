#!/usr/bin/env bash
# Pictures show the simulator's game state: the same scene, seed and bot (or
# script) end on the same result line and fingerprint headless and in the
# window, and a picture of a moment is the same whether taken alone or in a
# series.
. "$(dirname "$0")/lib.bash"
: "${FEAST_SIM:?FEAST_SIM must name the feast-sim program (ctest sets it)}"
start_display

# One seed a level, the two seeds taken in turn.
n=0
for level in $(sample_levels); do
  n=$((n + 1))
  for seed in $(( n % 2 ? 3 : 11 )); do
    headless=$("$FEAST_SIM" --scene "$level" --seed "$seed" --bot good --hash 2>/dev/null | end_state)
    windowed=$(feast --scene "$level" --seed "$seed" --bot good --screenshot "$work/end.png" | end_state)
    [ "$(wc -l <<<"$headless")" -eq 2 ] || fail "feast-sim printed no result and hash lines for level $level seed $seed"
    [ "$headless" = "$windowed" ] || fail "level $level seed $seed:
  headless: $headless
  window:   $windowed"
  done
done

# A scripted run without a bot: start, then a tap on the table.
script=(--scene 1 --seconds 4 --tap 270,700@0.3 --tap 200,640@1.5)
headless=$("$FEAST_SIM" "${script[@]}" --hash 2>/dev/null | end_state)
windowed=$(feast "${script[@]}" --screenshot "$work/scripted.png" | end_state)
[ "$headless" = "$windowed" ] || fail "scripted run:
  headless: $headless
  window:   $windowed"

# A series of pictures every half second: five from 0 to 2 s, the last one
# the very picture a single screenshot at 2 s gives.
feast --scene 1 --bot good --seconds 2 --frames "$work/frames" --every 0.5 >/dev/null || fail "--frames wrote no pictures"
count=$(ls "$work/frames" | wc -l)
[ "$count" -eq 5 ] || fail "--frames --every 0.5 over 2 s wrote $count pictures, not 5"
feast --scene 1 --bot good --seconds 2 --screenshot "$work/alone.png" >/dev/null
cmp -s "$work/frames/frame_00005.png" "$work/alone.png" || fail "the last picture of the series differs from a screenshot at 2 s"
echo "PASS: the window shows the simulator's game state"
