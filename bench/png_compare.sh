#!/bin/sh
# Times the PNG writer against ImageMagick's convert and PIL on the same 1920 x 1080 frame
# at zlib level 1, in one run. Usage: bench/png_compare.sh BUILD_DIR [RUNS]
# BUILD_DIR is a build without sanitizers (bench_png is built only there).
set -eu
build=${1:?build folder}
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frame=$work/frame.bgra
"$build/bench_png" --dump-frame="$frame"

echo "== this writer (libpng, level 1, alpha dropped)"
"$build/bench_png" --benchmark_min_time=2 2>/dev/null | grep BM_

# ImageMagick: -quality 15 is zlib level 1 with adaptive filtering. Its own program, not a
# wrapper found first on PATH. The time of a run that only reads the raw frame is
# subtracted, so what is left is the encode and write.
im=/usr/bin/convert
[ -x /usr/bin/convert-im6.q16 ] && im=/usr/bin/convert-im6.q16
/usr/bin/python3 - "$im" "$frame" "$work" "$runs" <<'PY'
import subprocess, sys, time
im, frame, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
src = ["-size", "1920x1080", "-depth", "8", "BGRA:" + frame, "-alpha", "off"]
def best(args):
    t = []
    for _ in range(runs):
        a = time.perf_counter(); subprocess.run([im] + args, check=True); t.append(time.perf_counter() - a)
    t.sort(); return t[len(t) // 2]
full = best(src + ["-quality", "15", work + "/im.png"])
read = best(src + ["null:"])
print("== ImageMagick convert -quality 15: whole run %.1f ms, reading the frame alone %.1f ms, "
      "encode+write %.1f ms (median of %d)" % (full * 1e3, read * 1e3, (full - read) * 1e3, runs))
import os; print("   file bytes:", os.path.getsize(work + "/im.png"))
PY

/usr/bin/python3 - "$frame" "$work" "$runs" <<'PY'
import os, sys, time
from PIL import Image
frame, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
img = Image.frombytes("RGB", (1920, 1080), open(frame, "rb").read(), "raw", "BGRX")
t = []
for _ in range(runs):
    a = time.perf_counter(); img.save(work + "/pil.png", compress_level=1); t.append(time.perf_counter() - a)
t.sort()
print("== PIL save(compress_level=1): %.1f ms (median of %d)" % (t[len(t) // 2] * 1e3, runs))
print("   file bytes:", os.path.getsize(work + "/pil.png"))
PY
