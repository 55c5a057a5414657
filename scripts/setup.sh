#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, and
# fetches the Dear ImGui sources (Debian 13's source package) outside the tree.
# Safe to run again: it skips what is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libx11-dev libenet-dev libminiupnpc-dev libcurl4-openssl-dev libssl-dev
  libopus-dev zlib1g-dev libstb-dev libmpg123-dev nlohmann-json3-dev
  xvfb xauth mesa-utils libgl1-mesa-dri libgl-dev libegl-dev glslang-tools
  python3 python3-numpy python3-shapely python3-pil python3-networkx unzip zip dpkg-dev openssl ca-certificates
  fonts-dejavu-core libfreetype-dev imagemagick
  lame mpg123 sox gdb xdotool libvorbis-dev vorbis-tools time netpbm x11-apps
  assimp-utils libassimp-dev nodejs
  python3-mido python3-crcmod python3-cryptography
)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  log=$(mktemp)
  if ! { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
         $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log"; echo "setup: package installation failed" >&2; exit 1
  fi
  rm -f "$log"
fi

# Dear ImGui 1.90.1 from Debian 13's source package; Debian 12 ships 1.86,
# which lacks calls the GUI uses. Unpacked into third_party/ (git-ignored).
IMGUI_DIR=third_party/imgui
if [ ! -f "$IMGUI_DIR/imgui.h" ]; then
  work=$(mktemp -d)
  mkdir -p "$work/lists/partial" "$work/sources.list.d"
  cat > "$work/sources.list" <<SRC
deb-src http://deb.debian.org/debian trixie main
SRC
  APTOPTS=(-o Dir::Etc::SourceList="$work/sources.list"
           -o Dir::Etc::SourceParts="$work/sources.list.d"
           -o Dir::State::Lists="$work/lists"
           -o APT::Sandbox::User=root)
  apt-get "${APTOPTS[@]}" update -qq >/dev/null
  (cd "$work" && apt-get "${APTOPTS[@]}" source --download-only -qq imgui=1.90.1+ds-1 >/dev/null)
  (cd "$work" && dpkg-source --no-check -x imgui_*.dsc src >/dev/null)
  mkdir -p third_party
  rm -rf "$IMGUI_DIR"
  mv "$work/src" "$IMGUI_DIR"
  rm -rf "$work"
  echo "setup: imgui $(grep -m1 'define IMGUI_VERSION ' $IMGUI_DIR/imgui.h)"
fi

# The Khronos glTF validator (npm "gltf-validator") checks the glTF and GLB
# files the tests write; installed into third_party/ (git-ignored).
GLTFV_DIR=third_party/gltf-validator
if [ ! -f "$GLTFV_DIR/node_modules/gltf-validator/index.js" ]; then
  # Some Node.js builds carry their own npm, which Debian's npm package conflicts with.
  if ! command -v npm >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm >/dev/null
  fi
  mkdir -p "$GLTFV_DIR"
  npm install --silent --no-audit --no-fund --prefix "$GLTFV_DIR" gltf-validator >/dev/null
  echo "setup: gltf-validator $(node -p "require('./$GLTFV_DIR/node_modules/gltf-validator/package.json').version")"
fi
