#!/usr/bin/env bash
# Builds the Windows executables on this Linux machine with mingw-w64 and runs
# their tests under Wine:
#   1. installs the Debian packages that are missing (the Linux build's through
#      scripts/deps.sh, then the cross-compiler and Wine);
#   2. builds the libraries for Windows from Debian's own sources, once, into a
#      cache keyed by their versions (build/deps-windows);
#   3. cross-builds into build/windows/, the installer
#      Trasvelo-<version>-setup.exe included, and runs ctest there under wine64,
#      on a private X server (Xvfb) for the tests that open windows.
# Arguments are passed to ctest. TRASVELO_WINDOWS_BUILD and
# TRASVELO_WINDOWS_DEPS move the build and the cache; TRASVELO_WINDOWS_TYPE
# is its CMake build type (Debug unless given; Release for an installer to
# hand out).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The Linux build's packages (its batch command is compared with the
# Windows one), then the cross-compiler, the libraries' sources, Wine and NSIS.
scripts/deps.sh programa pruebas windows

build=${TRASVELO_WINDOWS_BUILD:-build/windows}
deps=${TRASVELO_WINDOWS_DEPS:-build/deps-windows}
mkdir -p "$build" "$deps"
build=$(cd "$build" && pwd)
deps=$(cd "$deps" && pwd)
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)
compiler=$(x86_64-w64-mingw32-g++-posix -dumpversion)

# The cache's key: the Debian versions of the sources and of the compiler.
xml_version=$(dpkg-query -W -f='${Version}' libxml2)
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
prefix=$deps/mingw$compiler-libxml2_$xml_version-googletest_$gtest_version
if [ ! -f "$prefix/.completo" ]; then
  started=$SECONDS
  rm -rf "$prefix" "$deps/trabajo"
  work=$deps/trabajo
  mkdir -p "$work"

  # libxml2's source as Debian ships it, fetched with a private APT
  # configuration that adds the deb-src entries of the machine's own archives;
  # the machine's sources are left alone.
  apt=$work/apt
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list.d/sources.list"
  fi
  cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOF
  export APT_CONFIG=$apt/apt.conf
  apt-get update -qq
  (cd "$work" && apt-get source -qq "libxml2=$xml_version" >/dev/null)
  unset APT_CONFIG
  xml_source=$(find "$work" -maxdepth 1 -type d -name 'libxml2-*' | head -n1)

  common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
          -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)
  # Without iconv libxml2 knows UTF-8, UTF-16 and ISO-8859-x; the program
  # registers its own windows-1252 handler.
  cmake -S "$xml_source" -B "$work/libxml2" "${common[@]}" \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF >/dev/null
  cmake --build "$work/libxml2" -j "$jobs" >/dev/null
  cmake --install "$work/libxml2" >/dev/null

  cmake -S /usr/src/googletest -B "$work/googletest" "${common[@]}" \
    -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$work/googletest" -j "$jobs" >/dev/null
  cmake --install "$work/googletest" >/dev/null

  rm -rf "$work"
  touch "$prefix/.completo"
  echo "Windows libraries built in $((SECONDS - started)) s into $prefix"
fi

# A private X server for the whole run: the window program's tests open
# windows, and none should appear on the user's screen. Wine's services
# below start on it too.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "windows.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

# One Wine prefix for the whole test run, made once.
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
# One server for the whole run: a test started while an idle server shuts
# down would fail to start. Wine's own services start now, away from the
# tests' output, which ctest would otherwise wait on as long as they live.
wineserver -p
wineboot </dev/null >/dev/null 2>&1

# The Linux batch command the Windows one is compared with: the tests' own
# build (scripts/test.sh has built it already), made here when missing.
linux=${TRASVELO_LINUX_BUILD:-build/test}
if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRASVELO_SANITIZE=ON -DTRASVELO_WERROR=ON >/dev/null
fi
cmake --build "$linux" -j "$jobs" --target trasvelo-lote resolver_demo niveles
linux=$(cd "$linux" && pwd)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TRASVELO_WINDOWS_TYPE:-Debug}" -DTRASVELO_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DTRASVELO_WINDOWS_DEPS="$prefix" -DTRASVELO_WITH_QT=OFF -DTRASVELO_LINUX_BUILD="$linux"
cmake --build "$build" -j "$jobs"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
