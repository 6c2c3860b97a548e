#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test, then checks the Debian package and fuzzes each target for
# a short time. Installs missing Debian packages first. When a step fails,
# says which later steps did not run.
set -euo pipefail
cd "$(dirname "$0")/.."

steps=("the format check" "the build and the tests" "the package check" "the Windows build and its tests"
  "the fuzzing step")
done_steps=0
not_run() {
  local status=$?
  if ((status != 0 && done_steps < ${#steps[@]})); then
    local rest=("${steps[@]:done_steps+1}")
    echo "test.sh: ${steps[done_steps]} failed (exit $status)." >&2
    if ((${#rest[@]})); then
      local list
      printf -v list '%s, ' "${rest[@]}"
      echo "test.sh: not run: ${list%, }." >&2
    fi
  fi
}
trap not_run EXIT

scripts/deps.sh programa pruebas

# Every C++ file as clang-format writes it (.clang-format).
find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort |
  xargs clang-format --dry-run -Werror
done_steps=1

build=${TRASVELO_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRASVELO_SANITIZE=ON -DTRASVELO_WERROR=ON
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
done_steps=2

# The Debian package as users get it: built without the sanitizers, checked
# and its batch command run from the unpacked package.
release=${TRASVELO_RELEASE_BUILD:-build/release}
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRASVELO_TESTS=OFF \
  -DTRASVELO_WERROR=ON >/dev/null
cmake --build "$release" -j "$(nproc)"
tests/install/paquete_test.sh "$release" "$PWD" ON
done_steps=3

# The Windows executables, cross-built here, and their tests under Wine.
scripts/windows.sh
done_steps=4

# A short fuzzing run of each libFuzzer target (clang); 0 seconds skips it.
fuzz_seconds=${TRASVELO_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" != 0 ]; then
  scripts/fuzz.sh "$fuzz_seconds"
fi
done_steps=5
