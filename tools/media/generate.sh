#!/usr/bin/env bash
# Generates the default media set into the given resource folder, unless it is up to date.
# Usage: generate.sh RESOURCE_DIR
#
# Up to date means: the folder's stamp holds the hash of this generator's files, the word lists
# and the versions of the packages it draws on. Anything else regenerates the whole set into a
# fresh folder that replaces the old one only when it is complete. Delete the stamp to force a run.
set -euo pipefail
out=${1:?usage: generate.sh RESOURCE_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
python=/usr/bin/python3 # Debian's, with Pillow and numpy

stamp=$(
  cd "$here"
  {
    sha256sum generate.sh ./*.py "$root/scenes/WordLists.cpp"
    dpkg-query -W -f='${Package} ${Version}\n' python3-pil python3-numpy flite libflite1 sox \
      ffmpeg fonts-liberation2 fonts-noto-color-emoji unicode-cldr-core 2>/dev/null || true
  } | sha256sum | cut -d' ' -f1
)
if [ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$stamp" ]; then
  echo "media: up to date ($out)"
  exit 0
fi

work="$out.new"
rm -rf "$work"
mkdir -p "$work"
PYTHONDONTWRITEBYTECODE=1 "$python" "$here/generate.py" "$root" "$work"
echo "$stamp" >"$work/.stamp"
rm -rf "$out"
mv "$work" "$out"
