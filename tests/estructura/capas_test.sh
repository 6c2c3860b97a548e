#!/usr/bin/env bash
# The layers keep to their places: every call to the operating system is in
# src/platform, chosen there by CMake (one file per system), and the
# dependencies point down only (app -> ui -> core -> platform).
#
#   capas_test.sh SOURCE_DIR
set -euo pipefail
cd "$1/src"

fallos=0
# Lines of FILES... that match the extended regular expression RE.
prohibido() {
  local que=$1 re=$2
  shift 2
  local hallado
  if hallado=$(grep -nE "$re" "$@" 2>/dev/null); then
    echo "FALLO: $que:" >&2
    echo "$hallado" >&2
    fallos=$((fallos + 1))
  fi
}
fuentes() {
  find "$@" -name '*.cpp' -o -name '*.h'
}
mapfile -t nucleo < <(fuentes core app)
mapfile -t todo < <(fuentes core app ui platform)
mapfile -t plataforma < <(fuentes platform)

# The system's own headers and calls are platform's.
prohibido "cabeceras del sistema fuera de src/platform" \
  '#include <(unistd|fcntl|dirent|pwd|signal|dlfcn|windows|winbase|shlobj|io|direct|process)\.h>|#include <(sys|X11|xcb)/|#include <csignal>' \
  "${nucleo[@]}"
prohibido "llamadas al sistema fuera de src/platform" \
  '(std::|::|[^_.>[:alnum:]])(getenv|system|popen|fopen|fork|exec[lv]p?|open|close|read|write|unlink|mkstemp|flock|fsync|printf|fprintf|puts)\(' \
  "${nucleo[@]}"
prohibido "std::cout, std::cerr o flujos de archivo fuera de src/platform" \
  'std::(cout|cerr|clog|ifstream|ofstream|fstream)' "${nucleo[@]}"
# One file per system, chosen by CMake: no system tests in the code.
prohibido "código según el sistema dentro de un archivo" \
  '#[[:space:]]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|Q_OS_)' "${todo[@]}"
# Dependencies point down.
prohibido "src/platform depende de capas de arriba" '#include "(core|ui|app)/' "${plataforma[@]}"
mapfile -t core < <(fuentes core)
prohibido "src/core depende de la ventana o de Qt" '#include ("(ui|app)/|<Q)' "${core[@]}"
mapfile -t ui < <(fuentes ui)
prohibido "src/ui depende de src/app" '#include "app/' "${ui[@]}"

if ((fallos)); then
  exit 1
fi
echo "Las capas están en su sitio."
