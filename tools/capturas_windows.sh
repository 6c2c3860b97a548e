#!/usr/bin/env bash
# Pictures of the Windows window program for the help pages, taken under
# Wine on a private X server: the client areas of the main window and of the
# time-frame chooser, into help/imagenes/ventana_principal_windows.png and
# marcos_windows.png. Needs the Windows build (scripts/windows.sh) in build/windows or
# TRASVELO_WINDOWS_BUILD.
#   tools/capturas_windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${TRASVELO_WINDOWS_BUILD:-build/windows}" && pwd)
[ -x "$build/bin/capturas_ventanas.exe" ] || { echo "Build first: scripts/windows.sh" >&2; exit 1; }

tmp=$(mktemp -d /tmp/trasvelo-capturas-XXXXXX)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  WINEPREFIX=$tmp/wine wineserver -k 2>/dev/null || true
  kill $xvfb_pid 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$tmp/display")"

# A prefix of its own.
export WINEPREFIX=$tmp/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
wineboot -i >/dev/null 2>&1 || true
wineserver -w
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)

cp "$root/data/muestra/centro.xml" "$tmp/centro.xml"
"$wine64" "$build/bin/capturas_ventanas.exe" "Z:${tmp//\//\\}\\centro.xml" "Z:${tmp//\//\\}"
for nombre in ventana_principal_windows marcos_windows; do
  python3 "$root/tools/bmp_a_png.py" "$tmp/$nombre.bmp" "$root/help/imagenes/$nombre.png"
  echo "help/imagenes/$nombre.png"
done
