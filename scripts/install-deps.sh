#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when all are
# present. Run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ python3 python3-glad
  libglfw3-dev libglm-dev libspdlog-dev libfmt-dev nlohmann-json3-dev libstb-dev
  libtinygltf-dev libtbb-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev glslang-tools
  xvfb xauth x11-utils xdotool imagemagick libgl1-mesa-dri libglx-mesa0
  mesa-vulkan-drivers
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# npm installs the glTF validator that the scene file tests run; the build
# does that, into the build folder.
if ! command -v npm >/dev/null 2>&1; then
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
