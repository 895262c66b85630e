#!/usr/bin/env bash
# Lists every include that runs up the layer order and fails when there is
# one. The floors, lowest first (docs/ARCHITECTURE.md, "Layers"):
#
#   0 platform/                      the host, its export libraries, routines
#   1 frame/
#   2 containers/ types/
#   3 identity/
#   4 ports/ procedures/
#   5 models/
#
# A file may include its own floor and those below. A quoted include is
# placed by its first folder (orvexp/, stemvale/, qvcompat/ and qvhost/ are
# the platform's); one without a known folder is a neighbour in the same
# folder. Usage: scripts/check-layers.sh [source root (default: this tree)]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

floor() {
  case $1 in
    platform | orvexp | stemvale | qvcompat | qvhost) echo 0 ;;
    frame) echo 1 ;;
    containers | types) echo 2 ;;
    identity) echo 3 ;;
    ports | procedures) echo 4 ;;
    models) echo 5 ;;
    *) echo - ;;
  esac
}

up=0
while IFS= read -r -d '' file; do
  own=$(floor "${file%%/*}")
  while IFS=: read -r line target; do
    to=$(floor "${target%%/*}")
    [ "$to" = - ] && continue
    if [ "$to" -gt "$own" ]; then
      echo "$file:$line: includes \"$target\" (floor $to) from floor $own"
      up=$((up + 1))
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
    sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find $(ls -d platform frame containers types identity ports procedures models 2>/dev/null) \
  -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z)

echo "includes going up a floor: $up"
[ "$up" -eq 0 ]
