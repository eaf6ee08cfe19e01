#!/usr/bin/env bash
# The formatting rule as a test: every C++ file added or changed since the rule began is laid out
# as clang-format (with the repository's .clang-format) writes it. Older files follow as they are
# touched. Prints the files that differ and fails when there is one; skips (status 77) where
# there is no clang-format or no history to compare with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The commit before the rule: what it holds unchanged is not checked.
base=bc4859e1b98e425978260f2956efdea50ac8726d

if ! command -v clang-format >/dev/null; then
    echo "skipped: clang-format is not installed"
    exit 77
fi
if ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
    echo "skipped: no git history back to $base"
    exit 77
fi

bad=0
while IFS= read -r -d '' file; do
    if ! clang-format --dry-run -Werror "$file" 2>/dev/null; then
        echo "not formatted: $file (clang-format -i $file)"
        bad=1
    fi
done < <(git diff -z --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' &&
         git ls-files -z --others --exclude-standard -- '*.cpp' '*.h')
exit $bad
