#!/usr/bin/env bash
# Installs what is needed, checks the house rules (the layering of includes, the formatting), then
# builds with warnings as errors and runs every test: the normal build (benchmarks built, not run),
# its Debian package (lintian, then the packaged programs run from a scratch folder), the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a short bounded run of each fuzz
# target from its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
# Settings come from a fresh folder, so a developer's own file cannot change what tests see.
export XDG_CONFIG_HOME="$(mktemp -d)"
# What the short fuzz runs add to the corpora goes here, so that the repository's stay as they are.
fuzz_scratch="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME" "$fuzz_scratch"' EXIT

jobs=$(nproc)

echo "== house rules"
bash scripts/check-layers.sh
bash scripts/check-format.sh

echo "== normal build"
cmake -S . -B build -G Ninja -DVARNEL_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Debian package"
bash scripts/check-package.sh build

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DVARNEL_SANITIZE=ON -DVARNEL_BENCH=OFF -DVARNEL_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVARNEL_FUZZ=ON -DVARNEL_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug
cmake --build build-fuzz -j "$jobs"
# Each target starts where the long runs ended: fuzz/corpus/NAME, merged from them (absolute
# paths, as a target may change its working folder).
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  name=${name#fuzz_}
  echo "-- $name"
  mkdir -p "$fuzz_scratch/$name"
  "$target" "$fuzz_scratch/$name" "$PWD/fuzz/corpus/$name" -max_total_time="${FUZZ_SECONDS:-5}" \
    -max_len=4096 -print_final_stats=0 2>&1 | tail -n 2
done
echo "all tests passed"
