#!/usr/bin/env bash
# The soak of tools/soak.py, three hands long, on the release build: the client left alone at the
# practice table plays them with nothing refused, keeps answering the lobby, writes every hand
# into its history and ends cleanly. Three hands are too few for the memory check, which the
# long soak (./run soak) makes. Bounded: the soak's own limit, and a hard stop past it.
#   tests/slices/practice-soak.sh [build folder]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
timeout -k 20 660 python3 "$ROOT/tools/soak.py" "$BUILD/stage" --hands 3 --seed 7 --out "$BUILD/soak-slice" \
  --hand-limit 240 --time-limit 600
