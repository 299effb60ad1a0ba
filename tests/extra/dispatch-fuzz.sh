#!/usr/bin/env bash
# Fuzzes the path of a server message (receive ring, decoder, dispatcher and handlers) with
# libFuzzer under ASan and UBSan, for a bounded number of runs, seeded with every message the
# table server's scripts send, the seed-only scripts of tests/dispatch/seeds and the practice
# table's session recorded there (practice-table.hexlog); in the fuzz build folder the GIF
# fuzzer uses (clang-14).
#   tests/extra/dispatch-fuzz.sh [build folder]
# It ends after DISPATCH_FUZZ_RUNS inputs (30000) or DISPATCH_FUZZ_SECONDS (90), whichever comes
# first, so that a slow or busy machine does not stretch ./run test; ./run fuzz runs it for long.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${DISPATCH_FUZZ_RUNS:-30000}
SECONDS_AT_MOST=${DISPATCH_FUZZ_SECONDS:-90}
DIR=${HOVK_FUZZ_DIR:-$BUILD/fuzz}  # ./run test points it at its sanitizer build

source "$ROOT/tests/extra/fuzz-build.bash"
fuzz_build "$DIR" dispatch_fuzz dispatch_make_corpus

# New inputs go to a scratch folder.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
dispatch_seeds "$DIR" "$WORK/seeds"
mkdir "$WORK/new"
cd "$WORK"
TMPDIR=$WORK "$DIR/tests/dispatch/dispatch_fuzz" -runs="$RUNS" -max_total_time="$SECONDS_AT_MOST" -seed=1 -max_len="$DISPATCH_MAX_LEN" -timeout=30 -rss_limit_mb=4096 \
  -print_final_stats=1 "$WORK/new" "$WORK/seeds"
