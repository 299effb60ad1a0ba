#!/usr/bin/env bash
# Fuzzes the path of a server message (receive ring, decoder, dispatcher and handlers) with
# libFuzzer under ASan and UBSan, for a bounded number of runs, seeded with every message the
# table server's scripts send, the seed-only scripts of tests/dispatch/seeds and the practice
# table's session recorded there (practice-table.hexlog); in the fuzz build folder the GIF
# fuzzer uses (clang-14).
#   tests/extra/dispatch-fuzz.sh [build folder]     DISPATCH_FUZZ_RUNS (default 30000, about a minute) bounds it
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${DISPATCH_FUZZ_RUNS:-30000}
SEED_MESSAGES=32  # the longest input, and so the longest seed, in messages
DIR=${HOVK_FUZZ_DIR:-$BUILD/fuzz}  # ./run test points it at its sanitizer build

source "$ROOT/tests/extra/fuzz-build.bash"
fuzz_build "$DIR" dispatch_fuzz dispatch_make_corpus

# The seeds are made afresh from the scripts and the recorded session each run, so a script's
# new messages join them; a session is cut into seeds of its opening and the runs after it, since
# libFuzzer would keep only the first SEED_MESSAGES of it. New inputs go to a scratch folder.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$DIR/tests/dispatch/dispatch_make_corpus" "$WORK/seeds" --seed-messages "$SEED_MESSAGES" \
  "$ROOT"/tools/table-server/scripts/*.script "$ROOT"/tests/e2e/scripts/*.script "$ROOT"/tests/dispatch/seeds/*.script \
  "$ROOT"/tests/dispatch/seeds/*.hexlog
mkdir "$WORK/new"
cd "$WORK"
TMPDIR=$WORK UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$DIR/tests/dispatch/dispatch_fuzz" -runs="$RUNS" -seed=1 -max_len=$((272 * SEED_MESSAGES)) -timeout=30 -rss_limit_mb=4096 \
  -print_final_stats=1 "$WORK/new" "$WORK/seeds"
