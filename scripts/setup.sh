#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing, then configures and
# builds Quovex into build/. Sourced by run.sh and test.sh; $1 = ON builds the tests and benchmarks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
with_tests="${1:-OFF}"

mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$root/scripts/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
build="$root/build"
# A compiler cache makes rebuilds after a branch switch or a clean clone cheap when present.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Re-configure only when the test switch changes or the build tree is new.
if [[ ! -f "$build/CMakeCache.txt" ]] || ! grep -q "^QUOVEX_TESTS:BOOL=$with_tests\$" "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOVEX_TESTS="$with_tests" -DQUOVEX_WERROR="$with_tests" "${launcher[@]}"
fi
cmake --build "$build" --parallel "$(nproc)"
