#!/usr/bin/env bash
# The window program's command line: --help prints every option (with no
# display needed) and succeeds; a wrong argument names itself, shows the
# usage and fails with code 2 before any window opens.
. "$(dirname "$0")/lib.bash"

help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$FEAST" --help) || fail "feast --help failed"
case "$help" in usage:\ feast*) ;; *) fail "feast --help does not start with its usage: $help" ;; esac
for option in "--scene N" "--seed S" "--seconds T" "--dt D" "--tap X,Y@T" "--call Class.Operation@T" \
  "--bot good|wrong|idle|random" "--data DIR" "--content DIR" "--log" "--check" "--help" \
  "--screenshot FILE.png" "--frames DIR --every S" "--print-foods" "--size WxH" "Esc"; do
  grep -qF -- "$option" <<<"$help" || fail "feast --help does not mention $option"
done
# The window takes --frames for a folder of pictures, never for a frame count.
if grep -q -- "--frames F " <<<"$help"; then fail "feast --help offers --frames F, which the window reads as a folder"; fi

set +e
bad=$(env -u DISPLAY "$FEAST" --every 0.1 2>&1)
code=$?
set -e
[ "$code" = 2 ] || fail "feast --every without --frames exited with $code, not 2"
grep -q "^feast: --every needs --frames DIR" <<<"$bad" || fail "the wrong argument is not named: $bad"
grep -q "^usage: feast" <<<"$bad" || fail "no usage after a wrong argument: $bad"
echo "PASS: feast --help lists every option; a wrong argument is named with the usage"
