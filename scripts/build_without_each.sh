#!/usr/bin/env bash
# Builds the whole program and its tests once for each optional codec library left out
# (QUOVEX_WITHOUT_<name>=ON, as if the library were missing) and runs the tests of each build,
# so that a build on a machine without one of them is known to work. One build tree,
# build-without/, configured again for each library: only the formats layer and its tests
# compile anew, the rest comes from that tree. Takes a few minutes a library; not part of the
# normal test run. Names to try may be given as arguments (default: all of them).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-without"
optional=(TIFF LCMS2 HEIF AVIF JXL LIBRAW)
((${#@})) && optional=("$@")
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
failed=()
for name in "${optional[@]}"; do
  flags=()
  for other in "${optional[@]}"; do
    flags+=("-DQUOVEX_WITHOUT_$other=$([[ $other == "$name" ]] && echo ON || echo OFF)")
  done
  echo "=== without $name"
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUOVEX_TESTS=ON -DQUOVEX_BENCHMARKS=OFF -DQUOVEX_WERROR=ON "${launcher[@]}" "${flags[@]}" \
    | grep -E "not found|will not|ignored" || true
  if ! cmake --build "$build" --parallel "$(nproc)" >"$build/last_build.log" 2>&1; then
    tail -30 "$build/last_build.log"
    failed+=("$name (build)")
    continue
  fi
  (cd "$build" && ctest --parallel "$(nproc)" --timeout 600 -E "ChangedFilesAreFormatted" \
    --output-on-failure | tail -3) || failed+=("$name (tests)")
done
if ((${#failed[@]})); then
  echo "failed without: ${failed[*]}"
  exit 1
fi
echo "every build without one library built and passed its tests: ${optional[*]}"
