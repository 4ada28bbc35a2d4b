#!/usr/bin/env bash
# Unpacks the Windows x64 (mingw-w64) SDK once into a cache folder outside the clone and prints
# that folder. A folder is reused while the tarball's checksum matches its name.
#   ZELVANT_WINDOWS_SDK  folder holding zelvant-mingw-sdk.tar.xz (and its .sha256)
#                        (default: ../shared/windows-sdk or ../../shared/windows-sdk from the clone)
#   ZELVANT_CACHE        cache root (default: ~/.cache/zelvant)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${ZELVANT_WINDOWS_SDK:-}
if [ -z "$src" ]; then
  for c in "$root/../shared/windows-sdk" "$root/../../shared/windows-sdk" /work/shared/windows-sdk; do
    [ -f "$c/zelvant-mingw-sdk.tar.xz" ] && { src=$(cd "$c" && pwd); break; }
  done
fi
tarball="$src/zelvant-mingw-sdk.tar.xz"
[ -f "$tarball" ] || { echo "windows-sdk: no zelvant-mingw-sdk.tar.xz (set ZELVANT_WINDOWS_SDK)" >&2; exit 2; }
sha=$(cut -d' ' -f1 "$tarball.sha256" 2>/dev/null || true)
[ -n "$sha" ] || sha=$(sha256sum "$tarball" | cut -d' ' -f1)
cache=${ZELVANT_CACHE:-$HOME/.cache/zelvant}
dest="$cache/windows-sdk-$sha"
if [ ! -f "$dest/.unpacked" ]; then
  # The checksum is checked before the first unpack only: the cached folder is named by it.
  echo "$sha  $tarball" | sha256sum -c --quiet - >&2 || { echo "windows-sdk: checksum mismatch" >&2; exit 2; }
  tmp=$(mktemp -d "$cache/.unpack-XXXXXX" 2>/dev/null || { mkdir -p "$cache"; mktemp -d "$cache/.unpack-XXXXXX"; })
  tar -C "$tmp" -xJf "$tarball"
  rm -rf "$dest"
  mv "$tmp" "$dest"
  touch "$dest/.unpacked"
fi
echo "$dest"
