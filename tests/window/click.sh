#!/usr/bin/env bash
# A real mouse click in the window, through X, GLFW and the player's input
# path: a click on the start screen starts the stream, a click on a food
# makes the streamer take that food and no other. The window is wider than
# 9:16, so the game sits between bars and clicks must be mapped into it.
. "$(dirname "$0")/lib.bash"
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/deps.sh installs it)"
start_display

out="$work/feast.out"
bar=80  # a 700 pixel wide window holds the 540 pixel game with 80 pixels each side
ASAN_OPTIONS=$feast_asan_options "$FEAST" --scene 1 --data "$work/data" --print-foods --size 700x960 >"$out" 2>>"$work/feast.err" &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; }

window=$(timeout 20 xdotool search --sync --onlyvisible --name "Feast Live" | head -1) || { stop; fail "no game window appeared"; }
for _ in $(seq 100); do grep -q '^foods:' "$out" && break; sleep 0.1; done
grep -q '^foods:' "$out" || { stop; fail "the game never reported its foods"; }

# Wait for the table to settle, then take the foods' places as the player sees them.
sleep 1
read -r id x y < <(python3 - "$out" <<'PY'
import re, sys
line = [l for l in open(sys.argv[1]) if l.startswith("foods:")][-1]
name, x, y, ident = re.findall(r"\[(.+?) @(-?\d+),(-?\d+) #(\d+)\]", line)[0]
print(ident, x, y)
PY
) || { stop; fail "no food on the table: $(grep '^foods:' "$out" | tail -1)"; }

xdotool mousemove --window "$window" $((bar + 270)) 700 click 1  # the start screen takes a tap anywhere
sleep 1.5
before=$(grep -c '^foods:' "$out")
xdotool mousemove --window "$window" $((bar + x)) "$y" click 1
taken=no
for _ in $(seq 100); do
  if tail -n +"$((before + 1))" "$out" | grep '^foods:' | grep -vq "#$id\]"; then taken=yes; break; fi
  sleep 0.1
done
xdotool key Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { stop; fail "Esc did not close the game"; }
wait "$pid" || fail "the game did not end cleanly"

[ "$taken" = yes ] || fail "the click at game point $x,$y did not make the streamer take food #$id:
$(grep '^foods:' "$out" | tail -3)"
# Only that food went: the first report after the click lists every other one.
python3 - "$out" "$before" "$id" <<'PY' || fail "another food went with the clicked one"
import re, sys
lines = [l for l in open(sys.argv[1]) if l.startswith("foods:")]
ids = lambda l: set(re.findall(r"#(\d+)\]", l))
before, after = ids(lines[int(sys.argv[2]) - 1]), ids(lines[int(sys.argv[2])])
sys.exit(0 if before - after == {sys.argv[3]} else 1)
PY
grep -q '^result:' "$out" || fail "the game printed no result line at exit"
echo "PASS: a click on the food at $x,$y made the streamer take it"
