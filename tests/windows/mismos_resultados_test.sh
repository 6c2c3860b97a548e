#!/usr/bin/env bash
# The same document gives the same results on Linux and on Windows: the
# sample school goes through the Linux batch command and through
# trasvelo-lote.exe under Wine, both frames; the ten working tables and the
# index must be the same byte for byte (the date of the last change in each
# header aside, which is the day of the run), and the document written back
# from the same solved timetable the same but for its `fecha`.
#
#   mismos_resultados_test.sh LOTE_LINUX RESOLVER_LINUX LOTE_EXE WINE SOURCE_DIR
#
# The Windows run works in C:\VTEMP of $WINEPREFIX, emptied first.
set -euo pipefail

lote_linux=$1
resolver=$2
lote_exe=$3
wine=$4
source=$5
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the tests}"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fallos=0
falla() {
  echo "FALLO: $*" >&2
  fallos=$((fallos + 1))
}

# The Linux build's C:\VTEMP is $WINEPREFIX/drive_c/VTEMP: a prefix of its own.
linux_vtemp=$tmp/linux/drive_c/VTEMP
windows_vtemp=$WINEPREFIX/drive_c/VTEMP
mkdir -p "$linux_vtemp" "$tmp/doc-linux" "$tmp/doc-windows"
rm -rf "$windows_vtemp"
mkdir -p "$windows_vtemp"
cp "$source/data/muestra/centro.xml" "$tmp/doc-linux/centro.xml"
cp "$source/data/muestra/centro.xml" "$tmp/doc-windows/centro.xml"

# A path of this machine as Wine's drive Z: shows it.
windows_path() {
  printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"
}
corre_linux() {
  WINEPREFIX=$tmp/linux XDG_DATA_HOME=$tmp/datos-linux "$lote_linux" "$@"
}
corre_windows() {
  "$wine" "$lote_exe" "$@" </dev/null
}

corre_linux exportar "$tmp/doc-linux/centro.xml" --marcos JM,JT >"$tmp/out-linux" ||
  falla "la importación en Linux terminó mal"
corre_windows exportar "$(windows_path "$tmp/doc-windows/centro.xml")" --marcos JM,JT \
  >"$tmp/out-windows" || falla "la importación en Windows terminó mal"
# What each says on standard output, lines ended alike.
if ! diff <(tr -d '\r' <"$tmp/out-linux") <(tr -d '\r' <"$tmp/out-windows") >&2; then
  falla "la salida de las dos importaciones no es la misma"
fi

# The bytes of a table with the date of its last change (bytes 1 to 3 of
# the header) left out.
sin_fecha() {
  head -c 1 "$1"
  tail -c +5 "$1"
}
tablas=(ASIGNOMT.DBF ASIGNOMT2.DBF PROFT.DBF AULAT.DBF CURSOST.DBF GRUPOST.DBF ASIGT.DBF
        DIASHORAST.DBF DIASHORAST2.DBF PERIODOS.DBF DIASHORAST2.MDX)
for t in "${tablas[@]}"; do
  if [ ! -f "$linux_vtemp/$t" ] || [ ! -f "$windows_vtemp/$t" ]; then
    falla "$t no está en los dos directorios de trabajo"
  elif ! cmp <(sin_fecha "$linux_vtemp/$t") <(sin_fecha "$windows_vtemp/$t") >&2; then
    falla "$t no es igual en Linux y en Windows"
  fi
done
# Nothing else written on one system and not on the other.
if ! diff <(cd "$linux_vtemp" && ls -A | sort) <(cd "$windows_vtemp" && ls -A | sort) >&2; then
  falla "los directorios de trabajo no tienen los mismos archivos"
fi

# The solved timetable, the same for both, and the document written from it.
"$resolver" "$linux_vtemp" >/dev/null
cp "$linux_vtemp/SOLUC.DBF" "$windows_vtemp/SOLUC.DBF"
# Its notices (entries on day 0) go to standard error, shown on failure.
corre_linux importar "$tmp/doc-linux/centro.xml" >/dev/null 2>"$tmp/err-linux" ||
  { cat "$tmp/err-linux" >&2; falla "la exportación en Linux terminó mal"; }
corre_windows importar "$(windows_path "$tmp/doc-windows/centro.xml")" >/dev/null \
  2>"$tmp/err-windows" || { cat "$tmp/err-windows" >&2; falla "la exportación en Windows terminó mal"; }
if ! diff <(tr -d '\r' <"$tmp/err-linux") <(tr -d '\r' <"$tmp/err-windows") >&2; then
  falla "los avisos de las dos exportaciones no son los mismos"
fi
resultado=ResultadoVelmoscentro.xml
sin_fecha_servicio() {
  sed 's/ fecha="[^"]*"/ fecha=""/' "$1"
}
if [ ! -f "$tmp/doc-linux/$resultado" ] || [ ! -f "$tmp/doc-windows/$resultado" ]; then
  falla "falta $resultado de alguno de los dos"
elif ! diff <(sin_fecha_servicio "$tmp/doc-linux/$resultado") \
  <(sin_fecha_servicio "$tmp/doc-windows/$resultado") >&2; then
  falla "el documento escrito no es igual en Linux y en Windows"
elif ! grep -q -E ' fecha="[^"]+"' "$tmp/doc-windows/$resultado"; then
  falla "el documento de Windows no lleva fecha"
fi

rm -rf "$windows_vtemp"
if ((fallos)); then
  exit 1
fi
echo "Linux y Windows dan las mismas tablas y el mismo documento."
