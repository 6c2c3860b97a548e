#!/bin/sh
# The Windows installer under Wine, silently (/S), twice:
#   1. into a folder the user picks (/D=), one that already holds another
#      program's files as the timetabling program's folder does: the files
#      are there, the installed batch command converts the sample, and the
#      uninstaller removes its own files and leaves the others and the folder;
#   2. into the default folder, per user: the uninstaller removes the folder.
# Each time the uninstall entry under HKCU and, when the build has the window,
# the Start-menu entry come and go with the installation.
# The Wine prefix is the test's own, made on the first run and kept, so that
# the installation meets neither the other tests' working folder nor their
# registry.
#   instalador_test.sh SOURCE_DIR WINE WINEPREFIX INSTALADOR [VENTANA]
# VENTANA is the window's file name, empty when the build has no window.
set -eu
fuente=$1
wine=$2
export WINEPREFIX=$3
instalador=$4
ventana=${5:-}

tmp=$(mktemp -d)
trap 'umount "$tmp/solo-lectura" 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$tmp"' EXIT
fallo() { printf 'FALLO: %s\n' "$*" >&2; exit 1; }
. "$(dirname "$0")/muestra.sh"

# Wine reads the Unix names of files and arguments in the locale's encoding.
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1 || fallo "wineboot -i"
  wineserver -w
fi
# One server for the whole test (one left by a run that was killed will do);
# Wine's services start now, away from the test's output, which ctest would
# wait on as long as they live.
wineserver -p 2>/dev/null || true
wineboot </dev/null >/dev/null 2>&1

# A Linux path as Wine shows it on drive Z:.
ruta_windows() { printf 'Z:%s' "$1" | tr / '\\'; }
usuario=$(ls "$WINEPREFIX/drive_c/users" | grep -vx Public | head -n1)
perfil="$WINEPREFIX/drive_c/users/$usuario"
acceso="$perfil/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Trasvelo.lnk"
clave='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trasvelo'
propios="NIVELLARI.dbf RACIMA.chm desinstalar-trasvelo.exe trasvelo-lote.exe $ventana"
predeterminada="$perfil/AppData/Local/Programs/Trasvelo"

# Whatever a run that failed half-way left.
"$wine" reg delete "$clave" /f </dev/null >/dev/null 2>&1 || true
rm -rf "$predeterminada" "$acceso" "$WINEPREFIX/drive_c/VTEMP"

# instalar [CARPETA]: into CARPETA, or the default folder. The installer
# takes /D= unquoted and last, spaces and all, so its command line goes
# through cmd as it is, from a copy in a folder whose name has no space.
cp "$instalador" "$tmp/instalar.exe"
instalar() {
  destino=
  [ $# -eq 0 ] || destino=" /D=$(ruta_windows "$1")"
  "$wine" cmd /c "$(ruta_windows "$tmp/instalar.exe") /S$destino" </dev/null >"$tmp/instalar.log" 2>&1
}
# The files of a folder, sorted, on one line.
contenido() { ls "$1" | sort | tr '\n' ' '; }
esperar_contenido() {
  [ "$(contenido "$1")" = "$(echo $2 | tr ' ' '\n' | sort | tr '\n' ' ')" ] ||
    fallo "en $1 hay: $(contenido "$1"); se esperaba: $2"
}
# comprobar_entradas CARPETA_WINDOWS: the uninstall entry names the folder
# (exported, as UTF-16, whatever the code pages), the Start-menu entry is
# there when the build has the window.
comprobar_entradas() {
  rm -f "$tmp/entrada.reg"
  "$wine" reg export "$clave" "$(ruta_windows "$tmp/entrada.reg")" /y </dev/null >"$tmp/reg.log" 2>&1 ||
    fallo "no hay entrada de desinstalación"
  registrada=$(iconv -f UTF-16 -t UTF-8 "$tmp/entrada.reg" | tr -d '\r' |
    sed -n 's/^"InstallLocation"="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g')
  [ "$registrada" = "$1" ] || fallo "la entrada de desinstalación señala «$registrada», no «$1»"
  if [ -n "$ventana" ]; then
    [ -f "$acceso" ] || fallo "falta la entrada del menú Inicio"
  else
    [ ! -e "$acceso" ] || fallo "entrada del menú Inicio sin ventana que abrir"
  fi
}
# The uninstaller copies itself away and returns at once: its own file goes
# last but one (the folder is last), after the entries.
desinstalar() {
  "$wine" "$1/desinstalar-trasvelo.exe" /S </dev/null >"$tmp/desinstalar.log" 2>&1 ||
    { cat "$tmp/desinstalar.log" >&2; fallo "desinstalación de $1"; }
  vueltas=0
  while [ -e "$1/desinstalar-trasvelo.exe" ]; do
    vueltas=$((vueltas + 1))
    [ $vueltas -lt 600 ] || fallo "el desinstalador no ha terminado en $1"
    sleep 0.1
  done
  [ ! -e "$acceso" ] || fallo "queda la entrada del menú Inicio"
  if "$wine" reg query "$clave" </dev/null >"$tmp/reg.log" 2>&1; then
    fallo "queda la entrada de desinstalación"
  fi
}

# 1. Beside another program, in a folder whose name has a space and an ñ.
carpeta="$tmp/Horarios de España"
mkdir -p "$carpeta"
printf '[Velmora]\r\nRuta=C:\\VTEMP\r\n' >"$carpeta/Velmora.ini"
cp "$carpeta/Velmora.ini" "$tmp/Velmora.ini.antes"
echo otro >"$carpeta/Velmora.exe"
instalar "$carpeta" || { cat "$tmp/instalar.log" >&2; fallo "instalación en $carpeta"; }
esperar_contenido "$carpeta" "$propios Velmora.ini Velmora.exe"
comprobar_entradas "$(ruta_windows "$carpeta")"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$carpeta/trasvelo-lote.exe" >"$tmp/lote"
chmod +x "$tmp/lote"
ejecutar_muestra "$tmp/lote" instalado "$WINEPREFIX"
desinstalar "$carpeta"
esperar_contenido "$carpeta" "Velmora.ini Velmora.exe"
cmp -s "$carpeta/Velmora.ini" "$tmp/Velmora.ini.antes" || fallo "Velmora.ini ha cambiado"

# 2. The default: per user, where a standard user can write.
carpeta=$predeterminada
instalar || { cat "$tmp/instalar.log" >&2; fallo "instalación predeterminada"; }
esperar_contenido "$carpeta" "$propios"
comprobar_entradas "C:\\users\\$usuario\\AppData\\Local\\Programs\\Trasvelo"
desinstalar "$carpeta"
vueltas=0
while [ -e "$carpeta" ]; do
  vueltas=$((vueltas + 1))
  [ $vueltas -lt 100 ] || fallo "queda la carpeta $carpeta: $(contenido "$carpeta")"
  sleep 0.1
done
# 3. A folder nobody can write (mounted read-only): the installation fails
#    with exit code 2 and leaves no entry behind.
carpeta="$tmp/solo-lectura"
mkdir -p "$carpeta"
# The installer's Wine process may still hold the folder a moment after it
# has said how it ended: wait for it, then let go of the mount anyway.
desmontar() {
  local vez
  for vez in $(seq 50); do
    umount "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  umount -l "$1"
}
if mount --bind "$carpeta" "$carpeta" 2>/dev/null; then
  if mount -o remount,bind,ro "$carpeta" "$carpeta" 2>/dev/null; then
    estado=0
    instalar "$carpeta" || estado=$?
    desmontar "$carpeta"
    [ $estado -eq 2 ] || fallo "instalación en una carpeta de solo lectura: estado $estado"
    [ -z "$(ls "$carpeta")" ] || fallo "en la carpeta de solo lectura hay: $(contenido "$carpeta")"
    [ ! -e "$acceso" ] || fallo "entrada del menú Inicio de una instalación fallida"
    if "$wine" reg query "$clave" </dev/null >"$tmp/reg.log" 2>&1; then
      fallo "entrada de desinstalación de una instalación fallida"
    fi
  else
    desmontar "$carpeta"
    echo "sin montaje de solo lectura: no se prueba la carpeta que no se puede escribir"
  fi
else
  echo "sin montaje de solo lectura: no se prueba la carpeta que no se puede escribir"
fi
echo "instalador correcto"
