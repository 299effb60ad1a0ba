# Sourced by the fuzz scripts beside it (it is no .sh, so ./run test does not run it alone).
# fuzz_build FOLDER TARGET...: configures FOLDER once as the fuzz build (clang-14, ASan and UBSan,
# -fsanitize=fuzzer-no-link, HOVK_FUZZ) and builds the targets there.
fuzz_build() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DHOVK_SANITIZE=ON -DHOVK_FUZZ=ON -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
      -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DHOVK_STAGE_DIR="$dir/stage" >/dev/null
  fi
  cmake --build "$dir" --target "$@" -j "${JOBS:-$(nproc)}"
}

# The sanitizers' options of every fuzz run. Each input stands alone, so ASan holds freed memory
# back from reuse, where a use after free shows, for 32 MB of frees (the heaviest input frees a
# few) rather than its 256: memory that comes back soon is still in the processor's caches, and
# a fresh client then costs half as much. Options already set come after, and so win.
export ASAN_OPTIONS=quarantine_size_mb=32${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The longest dispatch seed, in messages, and the longest dispatch input in bytes: a seed played
# to a watching client carries one byte past its messages.
DISPATCH_SEED_MESSAGES=32
DISPATCH_MAX_LEN=$((272 * DISPATCH_SEED_MESSAGES + 1))

# dispatch_seeds FOLDER OUTPUT: the dispatch fuzzer's seeds, made afresh from every message the
# table server's scripts send, the seed-only scripts of tests/dispatch/seeds and the practice
# table's session recorded there, so that a script's new messages join them; a session is cut
# into seeds of its opening and the runs after it, since libFuzzer would keep only the first
# DISPATCH_SEED_MESSAGES of it.
dispatch_seeds() {
  "$1/tests/dispatch/dispatch_make_corpus" "$2" --seed-messages "$DISPATCH_SEED_MESSAGES" \
    "$ROOT"/tools/table-server/scripts/*.script "$ROOT"/tests/e2e/scripts/*.script \
    "$ROOT"/tests/dispatch/seeds/*.script "$ROOT"/tests/dispatch/seeds/*.hexlog
}
