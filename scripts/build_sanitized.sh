#!/usr/bin/env bash
# Configures and builds the test suites with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (the benchmarks are left out: their figures mean nothing under a sanitizer).
# Run after scripts/setup.sh has installed the packages.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOVEX_TESTS=ON \
    -DQUOVEX_BENCHMARKS=OFF -DQUOVEX_WERROR=ON -DQUOVEX_SANITIZE=ON "${launcher[@]}"
fi
cmake --build "$build" --parallel "$(nproc)"
