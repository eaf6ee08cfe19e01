#!/usr/bin/env bash
# Configures and builds the suites that run the decoding workers and the listing thread
# (browse_tests, viewer_tests) with ThreadSanitizer into build-tsan/. Run after
# scripts/setup.sh has installed the packages.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOVEX_TESTS=ON \
    -DQUOVEX_BENCHMARKS=OFF -DQUOVEX_WERROR=ON -DQUOVEX_TSAN=ON "${launcher[@]}"
fi
cmake --build "$build" --parallel "$(nproc)" --target browse_tests viewer_tests
