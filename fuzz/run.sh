#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a bounded time.
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_TARGETS   which targets (default "gif pcx probe")
# Seeds come from tests/fuzz_seeds/<name>/; inputs found on the way go to a temporary corpus
# that is removed afterwards. Crashes, leaks and timeouts land in fuzz/crashes/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"gif pcx probe"}
crashes="$root/fuzz/crashes"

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

mkdir -p "$crashes"
corpus_root=$(mktemp -d)
trap 'rm -rf "$corpus_root"' EXIT

status=0
for name in $targets; do
    corpus="$corpus_root/$name"
    mkdir -p "$corpus"
    echo "== fuzz_$name for ${seconds}s"
    # Frames may legitimately be up to the 1 GiB pixel budget, hence the memory limit.
    QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$name" "$corpus" "$root/tests/fuzz_seeds/$name" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=6144 -print_final_stats=1 \
        -artifact_prefix="$crashes/${name}-" || status=$?
done
exit $status
