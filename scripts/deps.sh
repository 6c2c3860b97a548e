#!/usr/bin/env bash
# Installs the Debian packages of the named sets, only those that are
# missing. Safe to run again.
#   scripts/deps.sh SET...      (no set: every set)
# Sets:
#   programa  building the program (window, batch command, help file, level
#             table, demo tools) and running it
#   pruebas   the tests, the Debian package check, fuzzing and benchmarks,
#             on top of programa
#   windows   cross-building the Windows executables (mingw-w64), the
#             sources of the libraries built for them, Wine to run them,
#             NSIS for the installer, the icon's converters (rsvg-convert,
#             icotool)
set -euo pipefail

declare -A sets=(
  [programa]="cmake ninja-build g++ pkg-config
    libxml2-dev libchm-dev fp-utils
    qt6-base-dev libgl-dev libxcb1-dev fonts-liberation
    qt6-translations-l10n"
  [pruebas]="libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    python3 python3-dbfread fp-compiler fp-units-db fp-units-fcl
    dpkg-dev file clang-format
    xvfb xdotool openbox x11-utils"
  [windows]="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev
    wine wine64 fonts-wine
    nsis
    dpkg-dev googletest libxml2
    librsvg2-bin icoutils"
)
order=(programa pruebas windows)

(($#)) || set -- "${order[@]}"
packages=()
for set in "$@"; do
  if [ -z "${sets[$set]+x}" ]; then
    echo "deps.sh: unknown set '$set' (known: ${order[*]})" >&2
    exit 2
  fi
  read -r -d '' -a list <<<"${sets[$set]}" || true
  packages+=("${list[@]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
