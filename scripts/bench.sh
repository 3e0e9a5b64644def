#!/usr/bin/env bash
# Measures the viewer's core against the bare operations it is built on, the
# console lister over a tree of 100 000 images against the bare reads of
# the same bytes, and the lister against cc1541 listing the same images:
#   scripts/bench.sh [ROUNDS]
# Builds build/bench (Release, no sanitizers), runs the Google Benchmark
# suite, then starts each lister ROUNDS times (default 20) per image. Every
# ratio printed comes from this one run; timings vary from machine to machine
# and from run to run, so only the ratios are worth comparing.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
case $rounds in '' | *[!0-9]* | 0) echo "usage: $0 [ROUNDS]" >&2; exit 2 ;; esac

build=build/bench
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DSK_SANITIZE=OFF -DSK_FUZZ=OFF -DSK_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target sk_bench tree_bench sektorskop-list >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== reader and folder listing (Google Benchmark) =="
"$build/bench/sk_bench" --benchmark_format=csv 2>/dev/null >"$work/bench.csv"
# CSV rows: "name",iterations,real_time,cpu_time,time_unit,...
awk -F, '
  NR > 1 && $1 ~ /^"BM_/ {
    name = $1; gsub(/"/, "", name)
    t = $3; unit = $5
    if (unit == "ms") t *= 1e6; else if (unit == "us") t *= 1e3; else if (unit == "s") t *= 1e9
    ns[name] = t
    printf "  %-28s %14.0f ns\n", name, t
  }
  END {
    print ""
    if (ns["BM_BareReads"] > 0)
      printf "  ShowImage (144 entries) / bare reads of the same bytes: %.2f\n", ns["BM_ShowImage"] / ns["BM_BareReads"]
    split("1000 10000 100000", counts, " ")
    for (i = 1; i <= 3; i++) {
      n = counts[i]
      a = ns["BM_FillImageNames/" n]; b = ns["BM_BareEnumeration/" n]
      if (b > 0) printf "  FillImageNames (%6d names) / bare enumeration: %.2f\n", n, a / b
    }
  }' "$work/bench.csv"

echo
echo "== sektorskop-list -r over a tree of 100 000 sparse full-size images / bare reads, $rounds rounds =="
"$build/bench/tree_bench" "$PWD/$build/tools/sektorskop-list" "$work/tree" "$rounds"
rm -rf "$work/tree"

echo
echo "== sektorskop-list / cc1541, one process per image, $rounds rounds =="
# The corpus when there is one ($SK_CORPUS, else ../shared/corpus), else a
# folder of generated samples. Each lister works on copies of its own: cc1541
# may rewrite an image it opens.
source scripts/corpus-dir.sh
corpus=$corpus_dir/images
if compgen -G "$corpus/*.d64" >/dev/null; then
  source_dir=$corpus
else
  source_dir="$work/samples"
  bash scripts/make-samples.sh "$source_dir" >/dev/null
fi
mkdir -p "$work/ours" "$work/theirs"
cp -- "$source_dir"/*.[dD]64 "$work/ours/"
cp -- "$source_dir"/*.[dD]64 "$work/theirs/"
images=()
for f in "$work/ours"/*.[dD]64; do images+=("$(basename "$f")"); done
echo "  ${#images[@]} images from $source_dir"

lister=$PWD/$build/tools/sektorskop-list
now() { date +%s%N; }

# A damaged image fails in the lister and may fail in cc1541: the status is
# not what is measured here.
run_ours() {
  local i img
  for ((i = 0; i < rounds; i++)); do
    for img in "${images[@]}"; do "$lister" "$img" >/dev/null 2>&1 || true; done
  done
}
run_ours_at_once() {
  local i
  for ((i = 0; i < rounds; i++)); do "$lister" "${images[@]}" >/dev/null 2>&1 || true; done
}
run_theirs() {
  local i img
  for ((i = 0; i < rounds; i++)); do
    for img in "${images[@]}"; do cc1541 "$img" >/dev/null 2>&1 || true; done
  done
}

(cd "$work/ours" && run_ours) # warm the caches once
t0=$(now); (cd "$work/ours" && run_ours); t1=$(now)
(cd "$work/theirs" && run_theirs)
t2=$(now); (cd "$work/theirs" && run_theirs); t3=$(now)
t4=$(now); (cd "$work/ours" && run_ours_at_once); t5=$(now)

starts=$((rounds * ${#images[@]}))
awk -v ours=$((t1 - t0)) -v theirs=$((t3 - t2)) -v once=$((t5 - t4)) -v n="$starts" -v r="$rounds" 'BEGIN {
  printf "  sektorskop-list: %8.1f us per image\n", ours / n / 1000
  printf "  cc1541:          %8.1f us per image\n", theirs / n / 1000
  printf "  sektorskop-list / cc1541: %.2f\n", ours / theirs
  printf "  sektorskop-list, all images in one process: %8.1f us per round (%.2f of cc1541 for the same images)\n", once / r / 1000, once / theirs
}'

echo
echo "== FillImageNames / bare enumeration, Windows build under Wine =="
# The program's own listing: FindFirstFileExA and the locale's sort keys.
winbuild=build/win
cmake -S . -B "$winbuild" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$winbuild" -j"$(nproc)" --target fill_names_bench >/dev/null
for n in 1000 10000 100000; do
  folder="$work/names-$n"
  mkdir -p "$folder"
  (cd "$folder" && python3 -c "
import sys
for i in range(int(sys.argv[1])): open(f'Image {i:06d}.d64', 'w').close()" "$n")
  printf '  '
  SK_BUILD_DIR=$PWD/$winbuild scripts/wine-run.sh "$winbuild/bench/fill_names_bench.exe" "Z:${folder//\//\\}" 5
  rm -rf "$folder"
done
