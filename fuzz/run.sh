#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and
# runs each for SECONDS (default 60), one after the other. Each target keeps a
# corpus in build-fuzz/corpus/<target>, started from fuzz/seeds/<target>.
# Any crash, leak or sanitizer report fails the run; the input that caused it
# is left in build-fuzz/findings/.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all_targets=()
for source in fuzz/fuzz_*.cpp; do
  all_targets+=("$(basename "$source" .cpp)")
done
targets=("${@:-${all_targets[@]}}")

if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is needed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELMORA_FUZZ=ON -DZELMORA_BUILD_GUI=OFF -DZELMORA_BUILD_TESTS=OFF -DZELMORA_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/findings
status=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  log=build-fuzz/$target.log
  echo "== $target: ${seconds}s"
  if build-fuzz/bin/"$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix=build-fuzz/findings/"$target"- \
       "$corpus" fuzz/seeds/"$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "   no findings, ${runs:-?} executions (log: $log)"
  else
    echo "   FINDING (log: $log):"
    grep -E 'ERROR|SUMMARY|deadly signal|Test unit written' "$log" | head -5 | sed 's/^/   /'
    status=1
  fi
done
exit $status
