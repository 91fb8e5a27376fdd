#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ and runs them. See --help.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"

usage() {
  cat <<'EOF'
usage: fuzz/fuzz.sh build [--build-dir DIR] [--main-build DIR]
       fuzz/fuzz.sh run [--build-dir DIR] [--seconds N] [--jobs J] [--replay] [--quiet] [TARGET...]
       fuzz/fuzz.sh merge [--build-dir DIR] [--edges] [TARGET...]
       fuzz/fuzz.sh list [--build-dir DIR]

build   configure and build the fuzz targets with clang++ in DIR (default build/fuzz); the
        validators' limits headers come from the main build (default build/release, built first)
run     run each TARGET (default: every target) for N seconds (default 300) over its seed
        corpus and regression inputs; new inputs go to DIR/work/TARGET/corpus, a crashing
        input to DIR/work/TARGET/artifacts/. --jobs J runs J targets at once; --replay only
        runs the corpus and regression inputs; --quiet prints a summary per target instead of
        libFuzzer's log (the log is kept in DIR/work/TARGET/log)
merge   minimise the seed corpus of each TARGET (default: every target): the seed corpus and the
        inputs its runs found (DIR/work/TARGET/corpus) are merged with -merge=1 into a fresh
        folder, keeping only inputs that add coverage, and that folder replaces the seed corpus
        in fuzz/corpus/. Targets that share a seed corpus are merged into it together (naming
        one merges them all); the regression inputs stay as they are. --edges keeps only
        inputs that reach new edges (not new hit counts of an edge): a smaller corpus, for
        targets whose inputs are large (definition_fuzz)
list    the targets of the build

Exit status: 0 when every run ends without a fault, 1 on a fault (the input is saved),
2 for a usage error, 77 when clang++ with libFuzzer is missing or the build has no such target.
EOF
}

fail_usage() {
  echo "fuzz.sh: $1 (try --help)" >&2
  exit 2
}

[ $# -ge 1 ] || fail_usage "a command is needed: build, run or list"
cmd="$1"
shift
case "$cmd" in
  -h|--help) usage; exit 0 ;;
  build|run|merge|list) ;;
  *) fail_usage "unknown command '$cmd'" ;;
esac

build_dir="$root/build/fuzz"
main_build="$root/build/release"
seconds=300
jobs=1
replay=0
quiet=0
edges=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --build-dir) [ $# -ge 2 ] || fail_usage "--build-dir needs a value"; build_dir="$2"; shift 2 ;;
    --main-build) [ $# -ge 2 ] || fail_usage "--main-build needs a value"; main_build="$2"; shift 2 ;;
    --seconds)
      [ $# -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || fail_usage "--seconds takes a whole number above 0"
      seconds="$2"; shift 2 ;;
    --jobs)
      [ $# -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || fail_usage "--jobs takes a whole number above 0"
      jobs="$2"; shift 2 ;;
    --replay) replay=1; shift ;;
    --quiet) quiet=1; shift ;;
    --edges) [ "$cmd" = merge ] || fail_usage "--edges is an option of merge"; edges=1; shift ;;
    -*) fail_usage "unknown option '$1'" ;;
    *) [ "$cmd" = run ] || [ "$cmd" = merge ] || fail_usage "'$cmd' takes no target"; targets+=("$1"); shift ;;
  esac
done

if [ "$cmd" = build ]; then
  if ! command -v clang++ >/dev/null; then
    echo "skipped: clang++ is not installed (apt-get install clang libclang-rt-14-dev)"
    exit 77
  fi
  runtime="$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)"
  if [ ! -f "$runtime" ]; then
    echo "skipped: clang++ has no libFuzzer runtime (apt-get install libclang-rt-14-dev)"
    exit 77
  fi
  generator=()
  command -v ninja >/dev/null && [ ! -f "$build_dir/CMakeCache.txt" ] && generator=(-G Ninja)
  cmake -S "$here" -B "$build_dir" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
    -DCK_MAIN_BUILD="$(cd "$main_build" 2>/dev/null && pwd || echo "$main_build")" >"$build_dir.configure.log" 2>&1 \
    || { cat "$build_dir.configure.log" >&2; exit 1; }
  cmake --build "$build_dir"
  exit 0
fi

tsv="$build_dir/targets.tsv"
if [ ! -f "$tsv" ]; then
  echo "skipped: no fuzz build in $build_dir (run: fuzz/fuzz.sh build --build-dir $build_dir)"
  exit 77
fi
if [ "$cmd" = list ]; then
  cut -f1 "$tsv"
  exit 0
fi
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(cut -f1 "$tsv")

# Runs one target; prints its summary (or its log) and returns libFuzzer's status.
run_one() {
  local target="$1" line corpus max_len dict
  line="$(awk -F'\t' -v t="$target" '$1 == t' "$tsv")"
  if [ -z "$line" ]; then
    echo "skipped: $target is not a target of $build_dir"
    return 77
  fi
  IFS=$'\t' read -r _ corpus max_len dict <<<"$line"
  local work="$build_dir/work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  local dirs=()
  IFS=':' read -r -a seeds <<<"$corpus"
  for d in "${seeds[@]}"; do [ -d "$d" ] && dirs+=("$d"); done
  # A fault ends libFuzzer with status 1 (its default, 77, would read as "skipped" to ctest).
  local args=(-max_len="$max_len" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1
              -error_exitcode=1 -timeout_exitcode=1 -artifact_prefix="$work/artifacts/")
  [ "$dict" != - ] && args+=(-dict="$dict")
  if [ "$replay" = 1 ]; then args+=(-runs=0); else args+=(-max_total_time="$seconds"); fi
  local status=0
  if [ "$quiet" = 1 ]; then
    "$build_dir/bin/$target" "${args[@]}" "$work/corpus" "${dirs[@]}" >"$work/log" 2>&1 || status=$?
    if [ "$status" = 0 ]; then
      grep -E '^#[0-9]+[[:space:]]+DONE|program edge counters|^stat::number_of_executed_units' "$work/log" \
        | sed "s|^|$target: |"
    else
      tail -n 80 "$work/log"
      echo "$target: FAULT (status $status); the input is in $work/artifacts/"
    fi
  else
    "$build_dir/bin/$target" "${args[@]}" "$work/corpus" "${dirs[@]}" 2>&1 | tee "$work/log" || status=${PIPESTATUS[0]}
  fi
  return "$status"
}

if [ "$cmd" = merge ]; then
  # The seed corpus of a target is the first folder of its line; every target whose line
  # names a chosen one's seed folder first is merged with it.
  declare -A chosen=()
  for t in "${targets[@]}"; do
    line="$(awk -F'\t' -v t="$t" '$1 == t' "$tsv")"
    [ -n "$line" ] || { echo "skipped: $t is not a target of $build_dir"; exit 77; }
    seed="$(cut -f2 <<<"$line" | cut -d: -f1)"
    chosen["$seed"]=1
  done
  for seed in "${!chosen[@]}"; do
    fresh="$build_dir/merge/$(basename "$seed")"
    rm -rf "$fresh"
    mkdir -p "$fresh"
    while IFS=$'\t' read -r t corpus max_len dict; do
      [ "$(cut -d: -f1 <<<"$corpus")" = "$seed" ] || continue
      dirs=()
      [ -d "$seed" ] && dirs+=("$seed")
      [ -d "$build_dir/work/$t/corpus" ] && dirs+=("$build_dir/work/$t/corpus")
      [ ${#dirs[@]} -gt 0 ] || continue
      counters=()
      [ "$edges" = 1 ] && counters=(-use_counters=0)
      "$build_dir/bin/$t" -merge=1 "${counters[@]}" -max_len="$max_len" -timeout=60 -rss_limit_mb=4096 "$fresh" "${dirs[@]}" \
        >"$build_dir/merge/$t.log" 2>&1 || { tail -n 20 "$build_dir/merge/$t.log"; echo "$t: the merge failed"; exit 1; }
      echo "$t: $(grep -E 'MERGE-OUTER: [0-9]+ new files' "$build_dir/merge/$t.log" | tail -n 1 | sed 's/^MERGE-OUTER: //')"
    done <"$tsv"
    before="$(ls "$seed" 2>/dev/null | wc -l) inputs of $(du -sb "$seed" 2>/dev/null | cut -f1) bytes"
    rm -rf "$seed"
    mkdir -p "$seed"
    cp "$fresh"/* "$seed"/ 2>/dev/null || true
    echo "$(basename "$seed"): $(ls "$seed" | wc -l) inputs of $(du -sb "$seed" | cut -f1) bytes (were $before)"
  done
  exit 0
fi

mkdir -p "$build_dir/work"
if [ "$jobs" = 1 ] || [ ${#targets[@]} = 1 ]; then
  worst=0
  for t in "${targets[@]}"; do
    s=0
    run_one "$t" || s=$?
    if [ "$s" = 77 ] && [ ${#targets[@]} = 1 ]; then worst=77; fi
    if [ "$s" != 0 ] && [ "$s" != 77 ]; then worst=1; fi
  done
  exit "$worst"
fi

# Several targets at once: each logs quietly, then the summaries are printed in order.
quiet=1
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" >"$build_dir/work/$t.summary" 2>&1 &
  pids+=($!)
done
worst=0
for i in "${!targets[@]}"; do
  s=0
  wait "${pids[$i]}" || s=$?
  cat "$build_dir/work/${targets[$i]}.summary"
  if [ "$s" != 0 ] && [ "$s" != 77 ]; then worst=1; fi
done
exit "$worst"
