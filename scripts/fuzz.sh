#!/usr/bin/env bash
# A bounded fuzzing run of the image loader's two targets: builds them with
# clang (ASan + UBSan) in build-fuzz and runs each over its committed seed
# corpus. Any crash, sanitizer report, leak or hang fails the run.
#   load_image_fuzzer   one stream at any offset and placement (fuzz/corpus)
#   images_dat_fuzzer   a whole images.dat: start-up check, imagetool
#                       check's stream walker, the six loads (fuzz/corpus-images)
#   FUZZ_SECONDS  length of each target's run (default 60)
#   FUZZ_JOBS     parallel fuzzing processes per target (default 1)
#   FUZZ_TARGETS  which targets to run (default both)
#   FUZZ_COVERAGE 1: afterwards, replay each run's corpus through a build
#                 with source-based coverage (build-fuzz-coverage) and print
#                 llvm-cov's report of the fuzzed sources
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}
targets=${FUZZ_TARGETS:-load_image_fuzzer images_dat_fuzzer}

corpus_of() { [ "$1" = images_dat_fuzzer ] && echo fuzz/corpus-images || echo fuzz/corpus; }

CC=clang CXX=clang++ cmake -S . -B "$build" -DINTRO_FUZZ=ON -DBUILD_TESTING=OFF \
  -DINTRO_BENCHMARKS=OFF -DINTRO_WERROR=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-6}" --target $targets

status=0
for target in $targets; do
  # New inputs go to a scratch corpus so the committed seeds stay as they
  # are; findings and logs land in the build directory. (A whole images.dat
  # is about 25 000 bytes, within -max_len.)
  work="$PWD/$build/fuzz-work/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  args=(-max_total_time="$seconds" -max_len=40000 -timeout=10
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/")
  if [ "$jobs" -gt 1 ]; then
    args+=(-jobs="$jobs" -workers="$jobs")
  fi
  echo "fuzz: $target for ${seconds} s"
  run=0
  seeds="$PWD/$(corpus_of "$target")"
  (cd "$work" && "$OLDPWD/$build/fuzz/$target" "${args[@]}" corpus "$seeds") || run=$?
  if [ "$run" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
    echo "fuzz: $target: findings in $work/findings" >&2
    status=1
  else
    echo "fuzz: $target: no findings in ${seconds} s"
  fi
done
[ "$status" -eq 0 ] || exit 1

if [ "${FUZZ_COVERAGE:-0}" = 1 ]; then
  coverage="${build}-coverage"
  CC=clang CXX=clang++ cmake -S . -B "$coverage" -DINTRO_FUZZ=ON -DINTRO_FUZZ_COVERAGE=ON \
    -DBUILD_TESTING=OFF -DINTRO_BENCHMARKS=OFF -DINTRO_WERROR=ON >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$coverage" -j "${FUZZ_BUILD_JOBS:-6}" --target $targets
  for target in $targets; do
    work="$build/fuzz-work/$target"
    LLVM_PROFILE_FILE="$work/coverage.profraw" "$coverage/fuzz/$target" -runs=0 \
      "$work/corpus" "$(corpus_of "$target")" >/dev/null 2>&1
    llvm-profdata merge -sparse "$work/coverage.profraw" -o "$work/coverage.profdata"
    echo "fuzz: $target: coverage of the fuzzed sources by its corpus"
    llvm-cov report "$coverage/fuzz/$target" -instr-profile="$work/coverage.profdata" \
      src/image/*.cpp tools/imagetool/stream_walk.cpp
  done
fi
