#!/usr/bin/env bash
# Installs the Debian packages the build, the media generator and the tests need.
# Skips apt entirely when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  qt6-base-dev libgl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  libopenal-dev libgif-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil python3-numpy
  fonts-liberation2 fonts-noto-color-emoji fonts-dejavu-core
  flite sox libsox-fmt-mp3 ffmpeg imagemagick
  flite1-dev libespeak-ng-dev espeak-ng-data unicode-cldr-core
  python3-pocketsphinx pocketsphinx-en-us
  xvfb xauth icewm x11-utils xdotool xclip poppler-utils
  libx11-dev libxext-dev libxtst-dev
  pulseaudio pulseaudio-utils
  appstream desktop-file-utils
  openssh-server sshfs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
