#!/usr/bin/env bash
# A fuzzing campaign, ./run fuzz [MINUTES]: both fuzzers side by side for MINUTES (default 10),
# one worker per processor between them, in libFuzzer's fork mode, which goes on past a crash.
# What they find stays in the build folder's fuzz-campaign/: for each fuzzer, corpus/ (the
# inputs that reached new code, kept from one campaign to the next and read again by the next),
# crashes/ (each input that crashed, timed out, leaked or ran out of memory) and a log of each
# campaign. It ends with each fuzzer's runs, findings and coverage, and fails when one found
# anything. No .sh, so ./run test does not run it; it is in the fuzz build folder the slices use.
#   tests/extra/fuzz-campaign.bash [build folder] [MINUTES]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
MINUTES=${2:-10}
DIR=${HOVK_FUZZ_DIR:-$BUILD/fuzz}  # ./run points it at its sanitizer build
OUT=$BUILD/fuzz-campaign

if ! [[ "$MINUTES" =~ ^[0-9]+$ ]] || [ "$MINUTES" -eq 0 ]; then
  echo "fuzz-campaign: MINUTES must be a whole number above 0, not '$MINUTES'" >&2
  exit 2
fi

source "$ROOT/tests/extra/fuzz-build.bash"
fuzz_build "$DIR" dispatch_fuzz dispatch_make_corpus anigif_fuzz

# The dispatch fuzzer costs more an input than the GIF one, so it takes the odd processor.
WORKERS=$(nproc)
DISPATCH_WORKERS=$(((WORKERS + 1) / 2))
ANIGIF_WORKERS=$((WORKERS / 2 > 0 ? WORKERS / 2 : 1))
STAMP=$(date +%Y%m%d-%H%M%S)

mkdir -p "$OUT"/{dispatch,anigif}/{corpus,crashes}
rm -rf "$OUT/dispatch/seeds"
dispatch_seeds "$DIR" "$OUT/dispatch/seeds" >/dev/null

# campaign NAME WORKERS MAX_LEN FUZZER SEED_FOLDER...: runs one fuzzer for the campaign's time.
# The workers' scratch folders (the dispatch client's history file and lobby link, libFuzzer's
# own) go under the fuzzer's folder and are removed at the end.
campaign() {
  local name=$1 workers=$2 max_len=$3 fuzzer=$4; shift 4
  local home=$OUT/$name
  rm -rf "$home/scratch"
  mkdir -p "$home/scratch"
  local status=0
  (cd "$home/scratch" && TMPDIR=$home/scratch \
     "$fuzzer" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
     -max_total_time=$((MINUTES * 60)) -max_len="$max_len" -timeout=30 -rss_limit_mb=4096 \
     -artifact_prefix="$home/crashes/" "$home/corpus" "$@") >"$home/$STAMP.log" 2>&1 || status=$?
  rm -rf "$home/scratch"
  return "$status"
}

# summary NAME: the runs, the findings and the coverage of the fuzzer's campaign, from its log:
# the features once the seeds and the kept corpus were read, and the coverage and features at
# the end. (The first line of a forked campaign gives its features for its coverage too.)
summary() {
  local name=$1 home=$OUT/$1
  local log=$home/$STAMP.log
  local first last found
  first=$(grep -m1 -E '^#[0-9]+: cov: ' "$log" || true)
  last=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
  found=$(find "$home/crashes" -type f -newer "$home/.started" | wc -l)
  echo "$name: $(awk '{sub(/^#/, "", $1); sub(/:$/, "", $1); printf "%d runs", $1}' <<<"${last:-#0:}")," \
    "$found new finding(s) in $home/crashes," \
    "coverage $(awk '{print $3}' <<<"${last:-x x ?}") at the end" \
    "(features $(awk '{print $5}' <<<"${first:-x x x x ?}") -> $(awk '{print $5}' <<<"${last:-x x x x ?}")," \
    "corpus $(awk '{print $7}' <<<"${first:-x x x x x x ?}") -> $(awk '{print $7}' <<<"${last:-x x x x x x ?}") inputs)"
  echo "  log: $log"
  [ "$found" -eq 0 ]
}

echo "fuzzing for $MINUTES minute(s): dispatch_fuzz with $DISPATCH_WORKERS worker(s), anigif_fuzz with" \
  "$ANIGIF_WORKERS; findings and new inputs go to $OUT"
touch "$OUT/dispatch/.started" "$OUT/anigif/.started"
campaign dispatch "$DISPATCH_WORKERS" "$DISPATCH_MAX_LEN" "$DIR/tests/dispatch/dispatch_fuzz" \
  "$OUT/dispatch/seeds" &
dispatch=$!
campaign anigif "$ANIGIF_WORKERS" 32768 "$DIR/tests/anigif/anigif_fuzz" \
  "$ROOT/tests/anigif/corpus" "$ROOT/tests/anigif/corpus/bad" &
anigif=$!
failed=0
wait "$dispatch" || failed=1
wait "$anigif" || failed=1
summary dispatch || failed=1
summary anigif || failed=1
exit "$failed"
