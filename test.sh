#!/usr/bin/env bash
# Installs what is missing, builds Quovex with its tests and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh" ON
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)"
