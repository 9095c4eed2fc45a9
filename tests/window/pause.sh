#!/usr/bin/env bash
# The window pauses the game while it is in the background: focus moves
# away for a while and back, and the game's log shows the pause and the
# resume at the same game time (no game time passed meanwhile), and the
# run still plays its full length after it.
. "$(dirname "$0")/lib.bash"
start_display
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/deps.sh installs it)"

log="$work/pause.log"
feast --scene 1 --seconds 3 --log >"$log" &
game=$!
window=$(xdotool search --sync --name "^Feast Live$" | head -1)
root=$(xdotool search --maxdepth 0 --name "" | head -1)  # the screen's root window
# Let it run a little, with the focus on it, then send the focus away.
until grep -q '^\[   0\.[5-9]' "$log" 2>/dev/null; do sleep 0.1; done
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool windowfocus "$root"
sleep 1.5
xdotool windowfocus "$window"
wait "$game" || fail "the game failed"

pauses=$(grep -c 'window: paused' "$log" || true)
[ "$pauses" -ge 1 ] || fail "no pause in the log: $(cat "$log")"
python3 - "$log" <<'PY' || fail "game time passed while the window was in the background"
import re, sys
paused = None
for line in open(sys.argv[1]):
    m = re.match(r"\[\s*([\d.]+)\] window: (paused|resumed)", line)
    if not m:
        continue
    if m.group(2) == "paused":
        paused = m.group(1)
    elif paused is not None and m.group(1) != paused:
        print("paused at %s, resumed at %s" % (paused, m.group(1)))
        sys.exit(1)
PY
grep -q 'window: resumed' "$log" || fail "the game never resumed"
grep -q '^result: .*time=3\.0' "$log" || fail "the run did not play its full length: $(grep result "$log")"
echo "PASS: the window pauses in the background and resumes where it was"
