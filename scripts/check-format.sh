#!/usr/bin/env bash
# Fails when a source file differs from what clang-format 14 makes of it with the repository's
# .clang-format; `clang-format-14 -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(find buffer crypto vectors cli platform dialog app tests bench fuzz -type f \
  \( -name '*.cpp' -o -name '*.h' \) | sort)
clang-format-14 --dry-run --Werror "${sources[@]}"
echo "format check: ${#sources[@]} files as clang-format 14 writes them"
