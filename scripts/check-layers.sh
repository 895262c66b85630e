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
# The library's floors (1 to 5) use no std::string or iostreams, whose
# out-of-line parts allocate with the process's operators, not the host's
# (docs/ARCHITECTURE.md, "Memory"): an include of theirs or a use of them
# outside a comment is listed too.
#
# A file may include its own floor and those below. A quoted include is
# placed by its first folder (orvexp/, stemvale/, qvcompat/ and qvhost/ are
# the platform's); one without a known folder is a neighbour in the same
# folder. Usage: scripts/check-layers.sh [source root (default: this tree)]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# One awk over every file: a shell loop per include line took seconds.
files=$(find $(ls -d platform frame containers types identity ports procedures models 2>/dev/null) \
  -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort)
# shellcheck disable=SC2086
awk '
  function floor(dir) {
    if (dir ~ /^(platform|orvexp|stemvale|qvcompat|qvhost)$/) return 0
    if (dir == "frame") return 1
    if (dir == "containers" || dir == "types") return 2
    if (dir == "identity") return 3
    if (dir == "ports" || dir == "procedures") return 4
    if (dir == "models") return 5
    return -1
  }
  FNR == 1 { split(FILENAME, parts, "/"); own = floor(parts[1]) }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    split(target, tparts, "/")
    to = (index(target, "/") > 0) ? floor(tparts[1]) : -1
    if (to > own) {
      printf "%s:%d: includes \"%s\" (floor %d) from floor %d\n", FILENAME, FNR, target, to, own
      up++
    }
  }
  own >= 1 && /^[[:space:]]*#[[:space:]]*include[[:space:]]*<(string|iostream|sstream|fstream|ostream|istream)>/ {
    printf "%s:%d: %s (the library uses no std::string or iostreams)\n", FILENAME, FNR, $0
    text++
  }
  own >= 1 && !/^[[:space:]]*\/\// && /std::(string|[io]?stringstream|[io]?fstream|cout|cerr|clog)[^_[:alnum:]]/ {
    printf "%s:%d: uses %s (the library uses no std::string or iostreams)\n", FILENAME, FNR, $0
    text++
  }
  END {
    printf "includes going up a floor: %d; std::string or iostream lines in the library: %d\n", up + 0, text + 0
    exit (up + text > 0)
  }
' $files
