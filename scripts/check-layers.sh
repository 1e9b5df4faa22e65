#!/usr/bin/env bash
# Fails on an include that runs up the layers. The layers, lowest first:
#   common/ -> kernel/ (with its interfaces, "qev/...") -> sdk/ -> catalogs/, hosts/, tools/
# A layer includes from its own folder and from the layers below it only:
# common/ nothing of kernel/, qev/, sdk/, catalogs/, hosts/, tools/; kernel/
# nothing of sdk/, catalogs/, hosts/, tools/; sdk/ nothing of catalogs/, hosts/,
# tools/. Every source and header under the three folders is read, tests and
# fixtures included; so are the build files under them, for a path into a
# layer above (a source or a header folder taken from there). Prints each
# upward include as file:line: text.
#   scripts/check-layers.sh [root]     (root: the tree, by default this one)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# layer folder, then the include prefixes it may not use
rules=(
  "common kernel qev sdk catalogs hosts tools"
  "kernel sdk catalogs hosts tools"
  "sdk catalogs hosts tools"
)

found=0
for rule in "${rules[@]}"; do
  read -r layer above <<<"$rule"
  [[ -d $root/$layer ]] || { echo "check-layers: no folder $root/$layer" >&2; exit 2; }
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($(tr ' ' '|' <<<"$above"))/"
  while IFS= read -r hit; do
    echo "upward include in $layer/: ${hit#"$root"/}"
    found=1
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.c' \
             --include='*.inl' --include='*.in' "$pattern" "$root/$layer" || true)
  cmake_pattern="(PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}/($(tr ' ' '|' <<<"${above/qev /}"))/"
  while IFS= read -r hit; do
    echo "upward path in $layer/: ${hit#"$root"/}"
    found=1
  done < <(grep -rnE --include='CMakeLists.txt' --include='*.cmake' "$cmake_pattern" "$root/$layer" || true)
done

if ((found)); then
  echo "check-layers: includes run up the layers (common -> kernel -> sdk -> catalogs, hosts, tools)" >&2
  exit 1
fi
echo "check-layers: no upward include"
