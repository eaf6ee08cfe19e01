#!/usr/bin/env bash
# The layer rules as a test: each folder includes only its own headers and those of the layers
# below it, and only native/ includes Qt or any other platform header. Prints every include that
# breaks a rule and fails when there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Each layer and the layers it may include (itself included).
declare -A allowed=(
    [runtime]="runtime"
    [native]="native runtime"
    [framework]="framework native runtime"
    [formats]="formats framework native runtime"
    [browse]="browse formats framework native runtime"
    [dialogs]="dialogs browse formats framework native runtime"
    [editor]="editor browse formats framework native runtime"
    [viewer]="viewer dialogs editor browse formats framework native runtime"
    [app]="app viewer dialogs editor browse formats framework native runtime"
)

status=0
for layer in "${!allowed[@]}"; do
    [[ -d $layer ]] || continue
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        include=${rest#*:}
        if [[ $include =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
            target=${BASH_REMATCH[1]}
            if [[ -d $target && " ${allowed[$layer]} " != *" $target "* ]]; then
                echo "$file:$line: $layer/ may not include $target/: $include"
                status=1
            fi
        elif [[ $layer != native && $include =~ \<(Q[A-Za-z]*|qt[a-z]*/|X11/|gtk|glib|dbus) ]]; then
            echo "$file:$line: only native/ includes platform headers: $include"
            status=1
        fi
    done < <(grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include' "$layer" || true)
done
exit $status
