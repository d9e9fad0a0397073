#!/usr/bin/env bash
# The layering rules that the compiler cannot see, checked over the sources:
# - only platform/ includes the libraries' headers (Qt, FFmpeg, OpenAL, giflib, libsodium, flite,
#   eSpeak NG); the layers above speak to it through its own headers;
# - a room of platform/ uses another room only through its headers: a file whose name ends in
#   Impl.h or Internals.h is the inside of its own folder and is included from that folder alone.
# Usage: tools/check-layers.sh [source root]. Prints each offence and exits 1 when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
status=0
libs='#include *<(Q[A-Za-z]*|Qt[A-Za-z]*/|libav|libsw|AL/|gif_lib\.h|sodium|flite|espeak)'
for layer in app foundation shell framework sprites media scenes players; do
  [ -d "$layer" ] || continue
  if grep -rnE "$libs" "$layer" --include='*.h' --include='*.cpp'; then
    echo "^ only platform/ may include the libraries' headers" >&2
    status=1
  fi
done
while IFS= read -r line; do
  file=${line%%:*}
  inc=$(sed -E 's/.*#include *"([^"]+)".*/\1/' <<<"${line#*:}")
  if [ "$(dirname "$file")" != "$(dirname "$inc")" ]; then
    echo "$file includes $inc, the inside of another folder" >&2
    status=1
  fi
done < <(grep -rnE '#include *"[^"]*(Impl|Internals)\.h"' app foundation shell framework sprites \
           media scenes players platform --include='*.h' --include='*.cpp' | cut -d: -f1,3-)
exit $status
