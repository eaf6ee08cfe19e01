#!/bin/bash
# Runs the viewer's benchmarks beside the tools a user would otherwise pick, on the same files
# in the same run, and prints the figures with their ratios:
#   tjbench       libjpeg-turbo's in-memory full decode of the large photo
#   djpeg         the same from the file, as a program
#   vipsthumbnail thumbnails of every photo of the folder, one process and two
# and then, where Xvfb, xdotool and ImageMagick are installed, bench/folders.sh: the real window
# on a 100,000-file folder and a WebP folder, beside qimgv.
#
# Usage: bench/compare.sh [BUILD_DIR]   (default build/)
#   CORPUS=/tmp/corpus   the photo corpus (../shared/corpus/make-corpus.sh builds it)
#   PHOTOS=$CORPUS/photos LARGE=$CORPUS/big.jpg   to choose other files
#   TILE=300x200         the thumbnail box vipsthumbnail makes (about a collage tile)
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build}
CORPUS=${CORPUS:-/tmp/corpus}
PHOTOS=${PHOTOS:-$CORPUS/photos}
LARGE=${LARGE:-$CORPUS/big.jpg}
TILE=${TILE:-300x200}
BENCH=$BUILD/bench/viewer_bench

for tool in tjbench djpeg vipsthumbnail python3; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing (make-corpus.sh installs it)" >&2; exit 1; }
done
[ -x "$BENCH" ] || { echo "compare.sh: build $BENCH first" >&2; exit 1; }
[ -d "$PHOTOS" ] && [ -f "$LARGE" ] || { echo "compare.sh: no photos in $PHOTOS or no $LARGE" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mapfile -t FILES < <(find "$PHOTOS" -maxdepth 1 \( -name '*.jpg' -o -name '*.JPG' \) | sort)
N=${#FILES[@]}
now_ms() { date +%s%3N; }

echo "photos: $N in $PHOTOS; large: $LARGE" >&2

LARGE_MPIX=$(python3 - "$LARGE" <<'EOF'
import struct, sys
d = open(sys.argv[1], 'rb').read()
i = 2
while i < len(d):
    if d[i] != 0xFF: break
    m = d[i + 1]
    if m in (0xC0, 0xC1, 0xC2):
        h, w = struct.unpack('>HH', d[i + 5:i + 9]); print(w * h / 1e6); break
    i += 2 + struct.unpack('>H', d[i + 2:i + 4])[0]
EOF
)
# libjpeg-turbo in memory, to BGRX as we decode (megapixels per second over two seconds), and
# djpeg from the file (the best of five). Both are taken before and after our run and
# averaged: on a shared machine the load changes while the benchmarks run.
references() {
  local mpix dj=999999 t0 t
  mpix=$(tjbench "$LARGE" -bgrx -nowrite -quiet -benchtime 2 -warmup 1 2>/dev/null |
    awk '/^BGRX/ {print $NF}' | tail -1)
  for _ in 1 2 3 4 5; do
    t0=$(now_ms); djpeg -outfile /dev/null "$LARGE"; t=$(( $(now_ms) - t0 ))
    (( t < dj )) && dj=$t
  done
  echo "$(python3 -c "print(round($LARGE_MPIX / $mpix * 1000, 1))") $dj"
}
read -r TJ1 DJ1 < <(references)
LOAD1=$(cut -d' ' -f1 /proc/loadavg)

# vipsthumbnail over the folder: one process with one thread, then two such processes.
mkdir -p "$WORK/v1" "$WORK/v2"
t0=$(now_ms)
VIPS_CONCURRENCY=1 vipsthumbnail -s "$TILE" -o "$WORK/v1/%s.jpg" "${FILES[@]}" 2>/dev/null
V1_MS=$(python3 -c "print(round(($(now_ms) - $t0) / $N, 1))")
t0=$(now_ms)
printf '%s\0' "${FILES[@]}" | VIPS_CONCURRENCY=1 xargs -0 -P 2 -n $(( (N + 1) / 2 )) \
  vipsthumbnail -s "$TILE" -o "$WORK/v2/%s.jpg" 2>/dev/null
V2_MS=$(python3 -c "print(round(($(now_ms) - $t0) / $N, 1))")

# Ours.
"$BENCH" --photos="$PHOTOS" --large="$LARGE" --benchmark_format=json >"$WORK/quovex.json" 2>"$WORK/quovex.log" ||
  { cat "$WORK/quovex.log" >&2; exit 1; }
read -r TJ2 DJ2 < <(references)
LOAD2=$(cut -d' ' -f1 /proc/loadavg)
TJ_MS=$(python3 -c "print(round(($TJ1 + $TJ2) / 2, 1))")
DJ_MS=$(python3 -c "print(round(($DJ1 + $DJ2) / 2, 1))")
echo "tjbench ${TJ1} / ${TJ2} ms, djpeg ${DJ1} / ${DJ2} ms (before / after our run); load ${LOAD1} / ${LOAD2}"

python3 - "$WORK/quovex.json" "$TJ_MS" "$DJ_MS" "$V1_MS" "$V2_MS" "$N" <<'EOF'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
tj, dj, v1, v2, n = (float(x) for x in sys.argv[2:7])
def c(prefix, key):
    for name, b in runs.items():
        if name.startswith(prefix): return float(b[key])
    return float("nan")
large = "BM_OpenLargeJpeg"
cold = "BM_OpenFolderUntilVisibleTilesDecoded/warm_cache:0"
warm = "BM_OpenFolderUntilVisibleTilesDecoded/warm_cache:1"
rows = [
    ("big.jpg: making the window (reading settings, languages)", c(large, "window_ms"), "ms", None, ""),
    ("big.jpg: window to first picture (embedded thumbnail)", c(large, "first_picture_ms"), "ms", None, "≤ 30 ms"),
    ("big.jpg: full-quality fitted paint", c(large, "fitted_ms"), "ms", ("tjbench full decode", tj), "≤ 1.0 ×"),
    ("big.jpg: whole image decoded and painted", c(large, "full_ms"), "ms", ("djpeg full decode", dj), ""),
    ("folder: every visible tile shows a picture, cold cache", c(cold, "first_pictures_ms"), "ms", None, "≤ 300 ms"),
    ("folder: every visible tile decoded, cold cache", c(cold, "real_decodes_ms"), "ms", None, ""),
    ("folder: every visible tile from the cache, second visit", c(warm, "real_decodes_ms"), "ms", None, "≤ 50 ms"),
    ("folder: laying out (headers of every photo)", c(cold, "layout_ms"), "ms", None, ""),
    ("all tiles of the folder, 2 workers, cache written", c("BM_AllTilesOfTheFolder", "ms_per_photo"), "ms/photo",
     ("vipsthumbnail 2 processes", v2), "≤ 1.0 ×"),
    ("  (the same against one vipsthumbnail process)", c("BM_AllTilesOfTheFolder", "ms_per_photo"), "ms/photo",
     ("vipsthumbnail 1 process", v1), ""),
    ("jump to 25/50/75 % of the folder: every visible tile shows a picture (worst)", c("BM_JumpIntoTheFolder", "worst_first_pictures_ms"), "ms", None, "≤ 300 ms"),
    ("jump to 25/50/75 % of the folder: every visible tile decoded (worst)", c("BM_JumpIntoTheFolder", "worst_real_decodes_ms"), "ms", None, "≤ 2,000 ms"),
    ("scroll 2,000 photos: longest main-thread stall", c("BM_ScrollTwoThousandPhotos", "longest_stall_ms"), "ms", None, "≤ 16 ms"),
    ("scroll 2,000 photos: peak memory", c("BM_ScrollTwoThousandPhotos", "peak_MiB"), "MiB", None, "≤ 256 MiB"),
    ("scroll 2,000 photos: time per photo", c("BM_ScrollTwoThousandPhotos", "ms_per_photo"), "ms/photo", None, ""),
    ("DOWN through 24 MP photos: longest step to the fitted photo", c("BM_StepDownThroughLargePhotos", "longest_step_ms"), "ms", None, "≤ 50 ms"),
    ("DOWN through 24 MP photos: median step", c("BM_StepDownThroughLargePhotos", "median_step_ms"), "ms", None, ""),
]
print(f"{int(n)} photos; reference figures from the same run")
print(f"| job | Quovex | reference | ratio | goal |")
print(f"|---|---|---|---|---|")
for what, ours, unit, ref, goal in rows:
    if ref:
        print(f"| {what} | {ours:.1f} {unit} | {ref[0]}: {ref[1]:.1f} {unit} | {ours / ref[1]:.2f} × | {goal} |")
    else:
        print(f"| {what} | {ours:.1f} {unit} | | | {goal} |")
EOF

# The real window on large folders, beside qimgv where it is installed (bench/folders.sh).
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  echo
  "$HERE/folders.sh" "$BUILD"
else
  echo "compare.sh: Xvfb, xdotool or ImageMagick missing: the large-folder runs are left out" >&2
fi
