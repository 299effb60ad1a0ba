#!/usr/bin/env bash
# Fuzzes the animated GIF control's load and paint with libFuzzer under ASan and UBSan, for a
# bounded number of runs over the committed corpus, in a build folder of its own (clang-14).
#   tests/extra/anigif-fuzz.sh [build folder]     ANIGIF_FUZZ_RUNS (default 6000) bounds it
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${ANIGIF_FUZZ_RUNS:-6000}
DIR=${HOVK_FUZZ_DIR:-$BUILD/fuzz}  # ./run test points it at its sanitizer build

source "$ROOT/tests/extra/fuzz-build.bash"
fuzz_build "$DIR" anigif_fuzz

# New inputs go to a scratch folder; the committed corpus is only read.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$DIR/tests/anigif/anigif_fuzz" -runs="$RUNS" -seed=1 -max_len=32768 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
  "$WORK" "$ROOT/tests/anigif/corpus" "$ROOT/tests/anigif/corpus/bad"
