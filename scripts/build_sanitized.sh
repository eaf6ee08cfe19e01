#!/usr/bin/env bash
# Configures and builds test suites with a sanitizer (the benchmarks are left out: their figures
# mean nothing under one). Run after scripts/setup.sh has installed the packages.
#   scripts/build_sanitized.sh          every suite with AddressSanitizer and
#                                       UndefinedBehaviorSanitizer, into build-asan/
#   scripts/build_sanitized.sh thread   the suites that run the decoding workers and the listing
#                                       thread (browse_tests, viewer_tests) with ThreadSanitizer,
#                                       into build-tsan/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ "${1:-address}" == thread ]]; then
  build="$root/build-tsan"
  options=(-DQUOVEX_TSAN=ON)
  targets=(--target browse_tests viewer_tests)
else
  build="$root/build-asan"
  options=(-DQUOVEX_SANITIZE=ON)
  targets=()
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOVEX_TESTS=ON \
    -DQUOVEX_BENCHMARKS=OFF -DQUOVEX_WERROR=ON "${options[@]}" "${launcher[@]}"
fi
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
