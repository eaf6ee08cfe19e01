#!/usr/bin/env bash
# Installs what is missing, builds Quovex with its tests and runs every test. Then it builds the
# same suites with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs them
# again, so that a memory fault, a leak or undefined behaviour fails the run even where a test's
# own checks pass. QUOVEX_SANITIZED=0 leaves that second pass out (a quicker run at the desk).
# Last, the suites that run the decoding workers and the listing thread (browse_tests,
# viewer_tests) are built with ThreadSanitizer into build-tsan/ and run, so that a data race
# fails the run; QUOVEX_TSAN=0 leaves that pass out.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh" ON
# No single test may hang the run: a test that loops for ever fails after this many seconds.
timeout=600
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout "$timeout"

if [[ "${QUOVEX_SANITIZED:-1}" != 0 ]]; then
  "$root/scripts/build_sanitized.sh"
  cd "$root/build-asan"
  ctest --output-on-failure --parallel "$(nproc)" --timeout "$timeout"
fi

if [[ "${QUOVEX_TSAN:-1}" != 0 ]]; then
  "$root/scripts/build_sanitized.sh" thread
  cd "$root/build-tsan"
  # Qt and GLib are not built with ThreadSanitizer: what it cannot see inside them is suppressed.
  export TSAN_OPTIONS="suppressions=$root/tests/tsan-qt.supp${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
  for suite in browse_tests viewer_tests; do
    timeout "$timeout" "./tests/$suite" --gtest_brief=1
  done
fi
