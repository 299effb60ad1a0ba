#!/usr/bin/env bash
# Fuzzes the path of a server message (receive ring, decoder, dispatcher and handlers) with
# libFuzzer under ASan and UBSan, for a bounded number of runs, seeded with every message the
# table server's scripts send and the seed-only scripts of tests/dispatch/seeds; in the fuzz
# build folder the GIF fuzzer uses (clang-14).
#   tests/extra/dispatch-fuzz.sh [build folder]     DISPATCH_FUZZ_RUNS (default 30000, about a minute) bounds it
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${DISPATCH_FUZZ_RUNS:-30000}
DIR=$BUILD/fuzz

source "$ROOT/tests/extra/fuzz-build.bash"
fuzz_build "$DIR" dispatch_fuzz dispatch_make_corpus

# The seeds are made afresh from the scripts each run, so a script's new messages join them;
# new inputs go to a scratch folder.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$DIR/tests/dispatch/dispatch_make_corpus" "$WORK/seeds" "$ROOT"/tools/table-server/scripts/*.script \
  "$ROOT"/tests/e2e/scripts/*.script "$ROOT"/tests/dispatch/seeds/*.script
mkdir "$WORK/new"
cd "$WORK"
TMPDIR=$WORK UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$DIR/tests/dispatch/dispatch_fuzz" -runs="$RUNS" -seed=1 -max_len=$((272 * 32)) -timeout=30 -rss_limit_mb=4096 \
  -print_final_stats=1 "$WORK/new" "$WORK/seeds"
