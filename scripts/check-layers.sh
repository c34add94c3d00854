#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder it may not use, or when Qt or OpenSSL
# is included outside the one folder that wraps it. Two foundations, neither using the other:
#   buffer < crypto     the engine (crypto uses buffer)
#   platform            the window layer on Qt
# and the folders on them:
#   vectors on crypto; cli on crypto and vectors
#   dialog on crypto and platform; app on dialog, crypto and platform
# A folder may include its own headers (its rooms too) and those of the folders it uses. Only
# platform/ includes Qt; only crypto/ includes OpenSSL. tests/, bench/ and fuzz/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [buffer]="buffer"
  [crypto]="buffer crypto"
  [vectors]="buffer crypto vectors"
  [cli]="buffer crypto vectors cli"
  [platform]="platform"
  [dialog]="buffer crypto platform dialog"
  [app]="buffer crypto platform dialog app"
)

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

for folder in "${!allowed[@]}"; do
  while IFS= read -r file; do
    while IFS= read -r line; do
      [[ $line =~ include[[:space:]]*([<\"])([^>\"]*) ]] || continue
      include=${BASH_REMATCH[2]}
      where="$file:${line%%:*}"
      if [[ ${BASH_REMATCH[1]} == "<" ]]; then
        if [[ $include =~ ^(Q|qt) && $folder != platform ]]; then
          fail "$where" "Qt header <$include> outside platform/"
        elif [[ $include == openssl/* && $folder != crypto ]]; then
          fail "$where" "OpenSSL header <$include> outside crypto/"
        fi
        continue
      fi
      # A quoted include names a header of its own folder, or one by its path from the source root.
      if [[ $include == */* ]]; then
        if [[ $include == .* ]]; then
          target=$(realpath -m --relative-to=. "$(dirname "$file")/$include")
        else
          target=$include
        fi
        layer=${target%%/*}
      else
        layer=$folder
      fi
      if [[ " ${allowed[$folder]} " != *" $layer "* ]]; then
        fail "$where" "$folder/ includes \"$include\" from $layer/, a layer it may not use"
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done

if [ "$failures" -gt 0 ]; then
  echo "layering check: $failures include(s) break the layer rules" >&2
  exit 1
fi
echo "layering check: every include keeps to its layer"
