#!/usr/bin/env bash
# A bounded fuzzing run of the image loader: builds the libFuzzer target with
# clang (ASan + UBSan) in build-fuzz and runs it over the committed seed
# corpus. Any crash, sanitizer report, leak or hang fails the run.
#   FUZZ_SECONDS  length of the run (default 60)
#   FUZZ_JOBS     parallel fuzzing processes (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -DINTRO_FUZZ=ON -DBUILD_TESTING=OFF \
  -DINTRO_BENCHMARKS=OFF -DINTRO_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target load_image_fuzzer

# New inputs go to a scratch corpus so the committed seeds stay as they are;
# findings land in the build directory.
work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
args=(-max_total_time="$seconds" -max_len=40000 -timeout=10 -rss_limit_mb=2048
      -print_final_stats=1 -artifact_prefix="$work/findings/")
if [ "$jobs" -gt 1 ]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
status=0
"$build/fuzz/load_image_fuzzer" "${args[@]}" "$work/corpus" fuzz/corpus || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  echo "fuzz: findings in $work/findings" >&2
  exit 1
fi
echo "fuzz: no findings in ${seconds} s"
