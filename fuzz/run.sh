#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a bounded time, one
# after the other on one core.
#   fuzz/run.sh [SECONDS]   seconds per target; the argument wins over FUZZ_SECONDS
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_TARGETS   which targets (default: all of them)
# Seeds come from tests/fuzz_seeds/<name>/ and the kept corpus fuzz/corpus/<name>/. A run
# works in a temporary corpus; at its end the inputs that add coverage and are small enough to
# keep in the repository are merged into fuzz/corpus/<name>/. Crashes, leaks, timeouts and
# over-large allocations land in fuzz/crashes/. Each target's CPU time is printed after it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-${FUZZ_SECONDS:-60}}
targets=${FUZZ_TARGETS:-"gif pcx probe metadata lzw tga psd jpeg png webp tiff heif jxl avif camera_raw bmp ico xpm menu config language"}
crashes="$root/fuzz/crashes"
# A tiny input may not make us allocate anything near the 1 GiB pixel budget: any single
# allocation above this is a finding, and so is a process that grows past the RSS limit
# (which leaves room for ASan's own quarantine and shadow memory).
malloc_limit_mb=512
rss_limit_mb=1536
# No input under libFuzzer's length limit deserves more than this (instrumented) per run.
timeout_seconds=5
# Kept corpus files stay small so the repository does not grow with them.
keep_max_bytes=4096

if ! command -v "${CXX:-clang++}" >/dev/null; then
    echo "The fuzz targets need clang and libFuzzer: apt-get install clang libclang-rt-14-dev" >&2
    exit 2
fi
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOVEX_FUZZ=ON
for name in $targets; do
    # One job: the machine is shared.
    cmake --build "$build" --target "fuzz_$name" -j1
done

# Leaks that belong to system libraries, not to us.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

mkdir -p "$crashes"
corpus_root=$(mktemp -d)
trap 'rm -rf "$corpus_root"' EXIT

status=0
for name in $targets; do
    corpus="$corpus_root/$name"
    kept="$root/fuzz/corpus/$name"
    mkdir -p "$corpus" "$kept"
    echo "== fuzz_$name for ${seconds}s"
    TIMEFORMAT="== fuzz_$name: %U s user + %S s system CPU"
    time QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$name" "$corpus" "$kept" \
        "$root/tests/fuzz_seeds/$name" \
        -max_total_time="$seconds" -timeout="$timeout_seconds" \
        -malloc_limit_mb="$malloc_limit_mb" -rss_limit_mb="$rss_limit_mb" \
        -print_final_stats=1 -artifact_prefix="$crashes/${name}-" || status=$?
    # Keep what adds coverage, small files only.
    find "$corpus" -type f -size +${keep_max_bytes}c -delete
    QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$name" -merge=1 "$kept" "$corpus" \
        -timeout="$timeout_seconds" -malloc_limit_mb="$malloc_limit_mb" \
        -rss_limit_mb="$rss_limit_mb" -artifact_prefix="$crashes/${name}-" \
        >/dev/null 2>&1 || true
done
exit $status
