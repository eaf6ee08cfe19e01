#!/usr/bin/env bash
# The formatting rule as a test: every C++ file of the tree is laid out as clang-format (with the
# repository's .clang-format) writes it. Prints the files that differ and fails when there is
# one; skips (status 77) where there is no clang-format or the tree is not a git checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! command -v clang-format >/dev/null; then
    echo "skipped: clang-format is not installed"
    exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "skipped: not a git checkout"
    exit 77
fi

bad=0
while IFS= read -r -d '' file; do
    [[ -f "$file" ]] || continue  # deleted, not yet committed
    if ! clang-format --dry-run -Werror "$file" 2>/dev/null; then
        echo "not formatted: $file (clang-format -i $file)"
        bad=1
    fi
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
exit $bad
