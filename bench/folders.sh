#!/bin/bash
# Large folders in the real window, beside qimgv where it is installed, on the same folders in
# the same run (Xvfb, a fresh home for each start):
#   - a folder of 100,000 pictures made of hard links to the photos (no disk is spent): launch to
#     the first screen of tiles, to the listing complete ("[files:N]" in the title), a second
#     visit with the header cache, peak memory, and the main-thread stalls the program names
#     itself (QUOVEX_TRACE_STALLS=1);
#   - a folder of WebP pictures: the main thread's share of the process's CPU while it opens.
#
# Usage: bench/folders.sh [BUILD_DIR]      (default build/)
#   PHOTOS=$CORPUS/photos   the pictures the large folder links to (JPEG, PNG or WebP)
#   WEBP=$CORPUS/webp       WebP pictures for the WebP folder (made with cwebp from PHOTOS when
#                           there are none)
#   COUNT=100000            the large folder's size
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
CORPUS=${CORPUS:-/tmp/corpus}
PHOTOS=${PHOTOS:-$CORPUS/photos}
WEBP=${WEBP:-$CORPUS/webp}
COUNT=${COUNT:-100000}
QUOVEX=$BUILD/quovex

for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "folders.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$QUOVEX" ] || { echo "folders.sh: build $QUOVEX first" >&2; exit 1; }
[ -d "$PHOTOS" ] || { echo "folders.sh: no pictures in $PHOTOS" >&2; exit 1; }

WORK=$(mktemp -d)
DISPLAY_NUMBER=${DISPLAY_NUMBER:-93}
Xvfb ":$DISPLAY_NUMBER" -screen 0 1600x1000x24 >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; pkill -f "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
export DISPLAY=":$DISPLAY_NUMBER"
sleep 1
now_ms() { date +%s%3N; }

# The large folder: hard links, round the pictures of PHOTOS.
mapfile -t SOURCES < <(find "$PHOTOS" -maxdepth 1 -type f \( -iname '*.jpg' -o -iname '*.png' -o -iname '*.webp' \) | sort)
(( ${#SOURCES[@]} > 0 )) || { echo "folders.sh: no pictures in $PHOTOS" >&2; exit 1; }
mkdir -p "$WORK/large"
python3 - "$WORK/large" "$COUNT" "${SOURCES[@]}" <<'EOF'
import os, sys
folder, count, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for i in range(count):
    src = sources[i % len(sources)]
    os.link(src, os.path.join(folder, "p%06d%s" % (i, os.path.splitext(src)[1].lower())))
EOF

# The window's title until it names the whole folder; "first" is when the screen first holds
# a tile (some bright pixel), "done" when the title says the listing is complete.
watch_quovex() {  # home folder label
  local home=$1 folder=$2 label=$3 t0 first="" done="" pid peak stalls worst
  mkdir -p "$home"
  t0=$(now_ms)
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_DATA_HOME=$home/data \
    QUOVEX_TRACE_STALLS=1 "$QUOVEX" "$folder" 2>"$home/stalls.log" &
  pid=$!
  while (( $(now_ms) - t0 < 30000 )); do
    if [ -z "$first" ] && import -window root -resize 160x100 -depth 8 gray:- 2>/dev/null |
      python3 -c "import sys; sys.exit(0 if max(sys.stdin.buffer.read() or b'\0') > 60 else 1)"; then
      first=$(( $(now_ms) - t0 ))
    fi
    if xdotool search --name "\[files:$COUNT_EXPECTED\]" >/dev/null 2>&1; then
      done=$(( $(now_ms) - t0 ))
      [ -n "$first" ] && break
    fi
    sleep 0.05
  done
  sleep 1  # what comes after the listing (the collage's last rows) counts for the stalls too
  peak=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || echo "?")
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  stalls=$(grep -c 'stalled' "$home/stalls.log" || true)
  worst=$(grep -o 'stalled [0-9.]*' "$home/stalls.log" | awk '{print $2}' | sort -n | tail -1 || true)
  cp "$home/stalls.log" "${STALLS_LOG:-/dev/null}.$(date +%s%N)" 2>/dev/null || true
  echo "| $label | ${first:-?} ms | ${done:-?} ms | ${peak} MiB | $stalls (longest ${worst:-0} ms) |"
}

# qimgv: the time until its window shows a picture (it lists the folder before it shows one).
watch_qimgv() {  # home folder label
  local home=$1 folder=$2 label=$3 t0 first="" pid
  command -v qimgv >/dev/null || { echo "| $label | (qimgv not installed) | | | |"; return; }
  mkdir -p "$home"
  local file
  file=$(find "$folder" -maxdepth 1 -type f -print -quit)
  t0=$(now_ms)
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache qimgv "$file" >/dev/null 2>&1 &
  pid=$!
  while (( $(now_ms) - t0 < 30000 )); do
    if import -window root -resize 160x100 -depth 8 gray:- 2>/dev/null |
      python3 -c "import sys; sys.exit(0 if max(sys.stdin.buffer.read() or b'\0') > 60 else 1)"; then
      first=$(( $(now_ms) - t0 )); break
    fi
    sleep 0.05
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  echo "| $label | ${first:-?} ms (a picture) | | | |"
}

COUNT_EXPECTED=$COUNT
echo "large folder: $COUNT hard links to ${#SOURCES[@]} pictures of $PHOTOS"
echo "| job | first screen | listing complete | peak memory | main-thread events over 16 ms |"
echo "|---|---|---|---|---|"
watch_quovex "$WORK/home1" "$WORK/large" "Quovex, first visit"
watch_quovex "$WORK/home1" "$WORK/large" "Quovex, second visit (header cache)"
watch_qimgv "$WORK/home2" "$WORK/large" "qimgv"

# The WebP folder: the share of the process's CPU that the main thread spent.
mkdir -p "$WORK/webp"
mapfile -t WEBPS < <(find "$WEBP" -maxdepth 1 -type f -iname '*.webp' 2>/dev/null | sort)
if (( ${#WEBPS[@]} == 0 )) && command -v cwebp >/dev/null; then
  mkdir -p "$WORK/webp-src"
  for src in "${SOURCES[@]:0:12}"; do
    cwebp -quiet -q 80 "$src" -o "$WORK/webp-src/$(basename "${src%.*}").webp" || true
  done
  mapfile -t WEBPS < <(find "$WORK/webp-src" -type f -name '*.webp' | sort)
fi
if (( ${#WEBPS[@]} > 0 )); then
  python3 - "$WORK/webp" 1000 "${WEBPS[@]}" <<'EOF'
import os, sys
folder, count, sources = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for i in range(count):
    os.link(sources[i % len(sources)], os.path.join(folder, "w%04d.webp" % i))
EOF
  home=$WORK/home3
  mkdir -p "$home"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_DATA_HOME=$home/data \
    "$QUOVEX" "$WORK/webp" 2>/dev/null &
  pid=$!
  sleep 6
  read -r main all < <(python3 - "$pid" <<'EOF'
import sys
pid = sys.argv[1]
def ticks(path):
    f = open(path).read().rsplit(')', 1)[1].split()
    return int(f[11]) + int(f[12])
print(ticks(f"/proc/{pid}/task/{pid}/stat"), ticks(f"/proc/{pid}/stat"))
EOF
)
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  echo
  echo "WebP folder (1,000 files): main thread $main of $all CPU ticks in the first 6 s" \
    "($(python3 -c "print(round(100 * $main / max($all, 1), 1))") %; goal ≤ 10 %)"
fi
