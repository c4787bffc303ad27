#!/usr/bin/env bash
# install-deps.sh [demo]: installs the Debian packages the project needs; does
# nothing when all are present. "demo" installs only what the demo's build
# and its headless run need (scripts/run-demo.sh); without it, the tests' and
# the benchmarks' too, and npm for the glTF validator (scripts/test.sh). Run
# as root (or with sudo available).
set -euo pipefail

# The program and the scene generator (build tools and libraries) and the
# headless run (X server, screenshots, key presses, Mesa's OpenGL).
DEMO_PACKAGES=(
  cmake ninja-build g++ python3 python3-glad
  libglfw3-dev libglm-dev libspdlog-dev libfmt-dev nlohmann-json3-dev libstb-dev
  libtinygltf-dev libtbb-dev
  xvfb xauth xdotool imagemagick libgl1-mesa-dri libglx-mesa0
)
# The tests and the benchmarks, the second OpenGL (zink on Mesa's software
# Vulkan driver) that the tests run on, clang 19 with its sanitizer runtimes,
# which make the test command's sanitizer build, and the window manager that
# the window's tests start, with the tool that closes a window through it.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev glslang-tools
  x11-utils mesa-vulkan-drivers clang-19 libclang-rt-19-dev openbox wmctrl
)

case ${1:-all} in
  demo) packages=("${DEMO_PACKAGES[@]}") ;;
  all) packages=("${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [demo]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# npm installs the glTF validator that the scene file tests run; the test
# build does that, into the build folder.
if [[ ${1:-all} == all ]] && ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
