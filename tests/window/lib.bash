# Shared by the window tests: the programs, a private X display, the shipped
# levels and the picture checks. Each test script sources it first.
set -euo pipefail

: "${FEAST:?FEAST must name the feast program (ctest sets it)}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=${FEAST_SOURCE:-$(cd "$here/../.." && pwd)}
content=${FEAST_CONTENT:-$source_dir/content}
export FEAST_CONTENT=$content

for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d /tmp/feast-window-XXXXXX)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and tells it through a file.
start_display() {
  local number="$work/display"
  Xvfb -displayfd 3 -screen 0 1024x1280x24 -nolisten tcp 3>"$number" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$number" ] && break
    sleep 0.1
  done
  if [ ! -s "$number" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$work/xvfb.log"
    exit 1
  fi
  export DISPLAY=":$(head -1 "$number")"
}

# The build indices of the playable levels: scenes with a GameManager.
levels() {
  python3 - "$content" <<'PY'
import json, sys
root = sys.argv[1]
scenes = json.load(open(root + "/build.json"))["scenes"]
def has_manager(objects):
    return any(any(c.get("type") == "GameManager" for c in o.get("components", [])) or
               has_manager(o.get("children", [])) for o in objects)
def playable(doc):  # a level file, or a scene with a game manager
    return "kind" in doc or has_manager(doc.get("objects", []))
print(" ".join(str(i) for i, s in enumerate(scenes) if playable(json.load(open(root + "/" + s)))))
PY
}

# In the sanitizer build, the GL driver (Mesa) leaves allocations behind
# when it unloads at exit, with no names to suppress them by: the window
# tests do not count leaks. The game's own code is leak-checked headless.
feast_asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Runs feast; its messages go to a file shown only when something fails.
feast() {
  ASAN_OPTIONS=$feast_asan_options "$FEAST" "$@" 2>>"$work/feast.err"
}

check() {
  python3 "$here/pngcheck.py" "$@"
}

fail() {
  echo "FAIL: $*"
  if [ -s "$work/feast.err" ]; then
    echo "--- feast said:"
    grep -v '^ALSA lib\|^AL lib' "$work/feast.err" | tail -20 || true
  fi
  exit 1
}

result_line() {
  grep '^result:' | tail -1
}

# The result line and the fingerprint line ("hash: ...") of a run.
end_state() {
  grep -E '^(result|hash):' | tail -2
}

# The levels a windowed check plays: the first level of each kind and
# streamer (the levels of one kind share their parts) and two more that
# change with the day, so that a longer campaign costs no more.
sample_levels() {
  python3 - "$content" <<'PY'
import json, sys, time
root = sys.argv[1]
scenes = json.load(open(root + "/build.json"))["scenes"]
levels = [(i, json.load(open(root + "/" + s))) for i, s in enumerate(scenes) if s.startswith("levels/")]
firsts, seen = [], set()
for i, l in levels:
    key = (l["kind"], l.get("streamer"))
    if key not in seen:
        seen.add(key)
        firsts.append(i)
rest = [i for i, _ in levels if i not in firsts]
day = int(time.time() // 86400)
extra = [rest[(day * 2 + k) % len(rest)] for k in range(min(2, len(rest)))] if rest else []
print(" ".join(str(i) for i in sorted(set(firsts + extra))))
PY
}
