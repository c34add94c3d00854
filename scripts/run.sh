#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DVARNEL_BENCH=OFF
cmake --build build --target varnel
exec ./build/app/varnel "$@"
