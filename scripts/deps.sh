# Installs the Debian packages the game needs when any is missing.
# Sourced by scripts/test and scripts/play.
FEAST_PACKAGES="build-essential cmake ninja-build pkg-config libglfw3-dev libgles-dev libegl-dev libopenal-dev
  libstb-dev zlib1g-dev libglm-dev nlohmann-json3-dev libtweeny-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth mesa-utils libgl1-mesa-dri xdotool fonts-dejavu-core fonts-symbola python3-fonttools"
# The web build (scripts/web) and its browser test.
# (nodejs is emscripten's; npm, for the test's driver, comes with it or from apt.)
FEAST_WEB_PACKAGES="emscripten chromium zopfli"

feast_install_deps() {
  local missing=()
  for p in $FEAST_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

feast_install_npm() {
  command -v npm >/dev/null && return 0
  FEAST_PACKAGES=npm feast_install_deps
}
