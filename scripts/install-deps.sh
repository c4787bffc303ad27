#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing when all are
# present. Run as root (or with sudo available).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

PACKAGES=(
  cmake ninja-build g++ python3 python3-glad
  libglfw3-dev libglm-dev libspdlog-dev libfmt-dev nlohmann-json3-dev libstb-dev
  libtinygltf-dev libtbb-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev glslang-tools
  xvfb xauth x11-utils xdotool imagemagick libgl1-mesa-dri libglx-mesa0
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

# The Khronos glTF validator (npm), which the scene file tests run; it lives
# in the project, next to the lock file that pins its version.
install_gltf_validator() {
  local dir="$ROOT/tools/scene_gen/validator"
  if [[ ! -d "$dir/node_modules/gltf-validator" ]]; then
    echo "Installing the glTF validator into $dir"
    npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error
  fi
}

if ((${#missing[@]} == 0)); then
  install_gltf_validator
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
install_gltf_validator
