#!/usr/bin/env bash
# One fuzz entry of the test suite: runs the target over every saved regression input, then fuzzes
# it for a bounded time from a copy of its seed corpus, so the sources stay as they are.
#   run_fuzzer.sh FUZZER SEEDS REGRESSIONS DICTIONARY SECONDS ARTIFACTS [FLAG...]
# The flags go to the fuzzing run only.
# A failing input is kept as ARTIFACTS/<fuzzer>-crash-... (or -leak-, -timeout-, -oom-).
set -euo pipefail
fuzzer=$1 seeds=$2 regressions=$3 dictionary=$4 seconds=$5 artifacts=$6
shift 6
name=$(basename "$fuzzer")
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
common=(-artifact_prefix="$artifacts/$name-" -timeout=10 -rss_limit_mb=2048)

shopt -s nullglob
inputs=("$regressions"/*)
failed=()
for input in "${inputs[@]}"; do
  if ! "$fuzzer" "${common[@]}" "$input" >"$work/log" 2>&1; then
    cat "$work/log"
    failed+=("$(basename "$input")")
  fi
done
echo "== $name: ${#inputs[@]} regression inputs, ${#failed[@]} failing ${failed[*]}"
[ ${#failed[@]} -eq 0 ]

echo "== $name: fuzzing for $seconds s"
mkdir "$work/corpus"
cp "$seeds"/* "$work/corpus/"
"$fuzzer" "${common[@]}" -dict="$dictionary" -max_total_time="$seconds" -print_final_stats=1 \
  "$@" "$work/corpus"
