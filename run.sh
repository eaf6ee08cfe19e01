#!/usr/bin/env bash
# Installs what is missing, builds Quovex and starts it with the given files or folders.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
# Keep whichever test switch the build tree already has, so that running never forces a rebuild.
tests=OFF
grep -qs '^QUOVEX_TESTS:BOOL=ON$' "$root/build/CMakeCache.txt" && tests=ON
"$root/scripts/setup.sh" "$tests" >&2
exec "$root/build/quovex" "$@"
