#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes each for a fixed time,
# starting from its checked-in corpus. New inputs go to a scratch folder, not
# into the repository; a crash, a leak or a sanitizer report fails the run and
# leaves the input that caused it in the build folder.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]        (default 20)
# To grow a corpus by a longer local run, then keep what adds coverage:
#   build/fuzz/bin/fuzz_importacion -max_total_time=3600 /tmp/nuevo fuzz/corpus/importacion
#   build/fuzz/bin/fuzz_importacion -merge=1 fuzz/corpus/importacion /tmp/nuevo
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${TRASVELO_FUZZ_BUILD:-build/fuzz}

if ! command -v clang++-14 >/dev/null; then
  echo "fuzz.sh: clang++-14 is not installed (scripts/deps.sh pruebas installs it)" >&2
  exit 1
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRASVELO_FUZZ=ON -DTRASVELO_WITH_QT=OFF -DTRASVELO_TESTS=OFF >/dev/null
targets=(fuzz_table fuzz_document fuzz_importacion)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  # Documents and whole imports share the exchange document's words.
  dict=()
  [ "$name" != table ] && dict=("-dict=fuzz/document.dict")
  mkdir -p "$scratch/$name" "$build/crashes/$name"
  log="$build/crashes/$name.log"
  echo "== $target: $seconds s"
  status=0
  "$build/bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$name/" "${dict[@]}" \
    "$scratch/$name" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|SUMMARY|Test unit written)|ERROR' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz.sh: $target found a fault (exit $status); inputs in $build/crashes/$name" >&2
    exit 1
  fi
done
echo "fuzzing found nothing"
