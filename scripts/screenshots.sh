#!/usr/bin/env bash
# Takes the README's screenshots from the real window: the program runs on an X server of its
# own (Xvfb) with a private home, on a folder of photos, once per view.
#   scripts/screenshots.sh [PHOTO_FOLDER]   default: the MATE nature backgrounds
# Needs Xvfb, xdotool and ImageMagick's import; writes docs/screenshots/*.jpg.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/quovex"
photos=${1:-/usr/share/backgrounds/mate/nature}
out="$root/docs/screenshots"
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh needs $tool" >&2; exit 2; }
done
[[ -x "$program" ]] || { echo "build the program first (./run.sh --version)" >&2; exit 2; }
[[ -d "$photos" ]] || { echo "no photo folder: $photos" >&2; exit 2; }

# A short, fixed folder name: the move-to window shows the paths.
work=/tmp/quovex-tour
rm -rf "$work"
mkdir -p "$work"
display=:$((90 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1
mkdir -p "$out" "$work/photos"
cp "$photos"/*.jpg "$work/photos/"
first=$(ls "$work/photos"/*.jpg | head -1)

# shot NAME MODE ARG [KEYS...]: starts the program in view MODE (0 collage, 1 thumbnails,
# 2 captions) on ARG, presses KEYS, and saves the window (the whole screen when WHOLE_SCREEN is
# set). EXTRA_SETTINGS is added to the settings file.
shot() {
    local name=$1 mode=$2 arg=$3
    shift 3
    local home="$work/home-$name"
    mkdir -p "$home/config/quovex"
    printf '[Main]\nMode=i:%s\n%s' "$mode" "${EXTRA_SETTINGS:-}" > "$home/config/quovex/Vistrel.conf"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        "$program" "$arg" >/dev/null 2>&1 &
    local pid=$!
    local window=""
    for _ in $(seq 50); do
        window=$(xdotool search --onlyvisible --name Quovex 2>/dev/null | head -1) && [[ -n $window ]] && break
        sleep 0.2
    done
    sleep 2  # the folder is listed and its pictures decoded in the background
    xdotool windowfocus "$window" 2>/dev/null || true
    for key in "$@"; do
        xdotool key "$key"
        sleep 1
    done
    (($#)) && sleep 2  # what a key opened fills in the background too
    if [[ -n ${WHOLE_SCREEN:-} ]]; then
        import -window root -quality 85 "$out/$name.jpg"
    else
        import -window "$window" -quality 85 "$out/$name.jpg"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "wrote $out/$name.jpg"
}

shot single 0 "$first"
shot collage 0 "$work/photos"
shot thumbnails 1 "$work/photos"
shot captions 2 "$work/photos"

# The move-to window beside the photo: three of the nine folders already hold a few photos.
targets=""
for i in 1 2 3; do
    name=$(echo "Flowers Leaves Skies" | cut -d' ' -f$i)
    mkdir -p "$work/$name"
    ls "$work/photos"/*.jpg | sed -n "$((i * 3 - 2)),$((i * 3))p" | xargs -I{} cp {} "$work/$name/"
    targets+="$i=s:$work/$name"$'\n'
done
EXTRA_SETTINGS="[Move_to_dirs]"$'\n'"$targets" WHOLE_SCREEN=1 shot move-to 0 "$first" F6
