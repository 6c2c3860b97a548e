# Shared by the installation tests (sourced): runs an installed batch
# command on the sample document in a Wine prefix of its own under $tmp (or
# in PREFIJO) and checks that every working table appears. Needs $tmp,
# $fuente and fallo.
#   ejecutar_muestra TRASVELO_LOTE ETIQUETA [PREFIJO]
ejecutar_muestra() {
  lote=$1
  etiqueta=$2
  export WINEPREFIX="${3:-$tmp/wine-$etiqueta}"
  export XDG_DATA_HOME="$tmp/datos-$etiqueta"
  mkdir -p "$WINEPREFIX/drive_c/VTEMP"
  cp "$fuente/data/muestra/centro.xml" "$tmp/centro.xml"
  (cd "$tmp" && "$lote" exportar centro.xml --marcos JM,JT) >"$tmp/lote.log" 2>&1 ||
    { cat "$tmp/lote.log" >&2; fallo "trasvelo-lote ($etiqueta)"; }
  for t in ASIGNOMT ASIGNOMT2 PROFT AULAT CURSOST GRUPOST ASIGT DIASHORAST DIASHORAST2 PERIODOS; do
    [ -f "$WINEPREFIX/drive_c/VTEMP/$t.DBF" ] || fallo "falta la tabla $t.DBF ($etiqueta)"
  done
}
