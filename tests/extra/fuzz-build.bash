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
