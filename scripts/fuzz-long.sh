#!/usr/bin/env bash
# A long fuzzing run of the reader, beyond the short one of the test command:
#   scripts/fuzz-long.sh [SECONDS] [WORKERS]
# Builds the libFuzzer target natively (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs it for SECONDS (default
# 600) from the fixture builder's seeds, the track 18 of every corpus image
# when the corpus is present ($SK_CORPUS, else ../shared/corpus), the kept
# regression inputs and the corpus grown by earlier runs. With WORKERS > 1 it
# runs that many fuzzing processes and goes on after a finding.
#
# Findings (inputs that crash, hang or exhaust memory) are copied to
# tests/fuzz-regressions/, where every later fuzz test runs them first;
# commit them together with the fix. Exit status 1 when there were findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
workers=${2:-1}
for n in "$seconds" "$workers"; do
  case $n in '' | *[!0-9]* | 0) echo "usage: $0 [SECONDS] [WORKERS]" >&2; exit 2 ;; esac
done

build=build/fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSK_SANITIZE=ON -DSK_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_showimage make_seeds >/dev/null

work="$build/fuzz-work"
rm -rf "$work/artifacts"
mkdir -p "$work/corpus" "$work/artifacts"

# Real images as seeds, in the target's layout: a mode byte 0, then the
# bytes from track 18 on (its 19 sectors are all the reader can reach in the
# directory's own track).
source scripts/corpus-dir.sh
corpus_images=$corpus_dir/images
if compgen -G "$corpus_images/*.d64" >/dev/null; then
  for image in "$corpus_images"/*.d64; do
    seed="$work/corpus/image-$(basename "$image" .d64)"
    [ -f "$seed" ] && continue
    { printf '\0'; dd if="$image" bs=256 skip=$((91392 / 256)) count=19 status=none; } >"$seed"
  done
fi

extra=()
if [ "$workers" -gt 1 ]; then
  extra=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
echo "fuzz-long: $seconds s, $workers worker(s), corpus in $work/corpus"
status=0
bash fuzz/run_fuzz.sh "$build" "$seconds" "${extra[@]}" 2>"$work/fuzz.log" || status=$?
grep -E '^(#[0-9]+ +DONE|stat::|==[0-9]+==ERROR|SUMMARY|INFO: fuzzed for)' "$work/fuzz.log" | tail -12 || true

findings=()
for f in "$work/artifacts"/{crash,timeout,oom,leak}-*; do
  [ -f "$f" ] && findings+=("$f")
done
if [ ${#findings[@]} -gt 0 ]; then
  mkdir -p tests/fuzz-regressions
  for f in "${findings[@]}"; do cp -n -- "$f" tests/fuzz-regressions/; done
  echo "fuzz-long: ${#findings[@]} finding(s) copied to tests/fuzz-regressions/ (log: $work/fuzz.log):"
  for f in "${findings[@]}"; do echo "  $(basename "$f")"; done
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "fuzz-long: the fuzzer ended with status $status and left no input (log: $work/fuzz.log)" >&2
  exit "$status"
fi
echo "fuzz-long: no findings"
