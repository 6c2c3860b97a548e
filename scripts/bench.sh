#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the big school's import and
# export at 1x, 10x and 100x beside their I/O floors, with peak memory and a
# summary of the ratios. Arguments go to the benchmark, e.g. --factores=1,10
# or --benchmark_filter=Exportacion. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh programa pruebas

build=${TRASVELO_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRASVELO_BENCH=ON \
  -DTRASVELO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target centro_grande_bench pasos_bench exportacion_bench
"$build/bin/centro_grande_bench" "$@"
