#!/usr/bin/env bash
# scripts/bench update: the package pipeline against curl + bsdtar, and the MD5 need test
# against md5sum, each side timed as whole processes by wall clock, their runs interleaved.
# BENCH_MB (default 500) sizes the package, BENCH_RUNS (default 5) the runs of each side;
# BENCH_MD5_FILES (default 2000) and BENCH_MD5_KB (default 500) size the MD5 set.
# With the argument "large" (scripts/bench update-large) it instead runs the pipeline once on a
# package holding one entry of BENCH_LARGE_GB (default 2) GB of zeros and prints its peak
# resident memory, which must not grow with the package.
# Everything runs under build/bench on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup
build=${LAUNCHER_BUILD_DIR:-build/release}
bench_build update_bench
runs=${BENCH_RUNS:-5}
ours_bin=$PWD/$build/tools/bench/update_bench
bench=$PWD/build/bench
rm -rf "$bench"
mkdir -p "$bench/www/win" "$bench/nginx" "$bench/ours" "$bench/theirs"
megabytes=${BENCH_MB:-500}

mode=${1:-compare}
gigabytes=${BENCH_LARGE_GB:-2}

if [[ $mode == large ]]; then
  echo "bench: writing a package with one entry of $gigabytes GB of zeros"
  python3 - "$bench/www/win/mod_tarn.zip" "$gigabytes" <<'PY'
import sys, zipfile
target, gigabytes = sys.argv[1], float(sys.argv[2])
left = int(gigabytes * 1024 ** 3)
zeros = bytes(1 << 20)
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.writestr("readme.txt", "a package whose one large entry is all zeros\n")
    with z.open("data/sparse.bin", "w", force_zip64=True) as entry:
        while left > 0:
            entry.write(zeros[: min(left, len(zeros))])
            left -= len(zeros)
PY
else
echo "bench: writing a package of about $megabytes MB"
python3 - "$bench/www/win/mod_tarn.zip" "$megabytes" <<'PY'
import os, random, sys, zipfile
target, megabytes = sys.argv[1], int(sys.argv[2])
rng = random.Random(5)
budget = megabytes * 1024 * 1024
sizes = [4 * 1024, 64 * 1024, 512 * 1024, 4 * 1024 * 1024]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    i = 0
    while budget > 0:
        size = min(rng.choice(sizes), budget)
        # Half the files compress well (text-like), half do not (already compressed media).
        body = (b"map tile %d\n" % i) * (size // 12) if i % 2 else os.urandom(size)
        z.writestr("data/%02d/file%05d.dat" % (i % 40, i), body)
        budget -= size
        i += 1
PY
fi
echo '{"version":"1"}' >"$bench/www/win/mod_tarn_version.txt"

source scripts/lib/bench_nginx.sh
start_bench_nginx "$bench" win/mod_tarn_version.txt
trap 'kill $nginx_pid 2>/dev/null || true; wait 2>/dev/null || true' EXIT

url="http://127.0.0.1:$port/win"

if [[ $mode == large ]]; then
  echo "bench: the pipeline on the $gigabytes GB entry, one run"
  start=$(date +%s%N)
  /usr/bin/time -q -f %M -o "$bench/peak_kb" "$ours_bin" pipeline "$url/" "$bench/ours"
  seconds=$(python3 -c "print('%.1f' % (($(date +%s%N) - $start) / 1e9))")
  bytes=$(python3 -c "print(int($gigabytes * 1024 ** 3))")
  # The entry must have arrived whole: its size and nothing but zeros.
  if [[ $(stat -c %s "$bench/ours/data/sparse.bin") != "$bytes" ]] ||
    ! cmp -s -n "$bytes" "$bench/ours/data/sparse.bin" /dev/zero; then
    echo "bench: the large entry was not unpacked whole" >&2
    exit 1
  fi
  rm -rf "$bench/ours"
  echo "bench update-large unpacked_gb=$gigabytes seconds=$seconds" \
    "peak_rss_mb=$(python3 -c "print('%.1f' % ($(tail -n1 "$bench/peak_kb") / 1024))")"
  exit 0
fi
echo "bench: the package, $runs runs each, interleaved: the launcher's pipeline (download with"
echo "  resumption, unpack, name repair) against curl -o, then bsdtar -xf"
pipeline=$(python3 tools/bench/interleave.py --runs "$runs" \
  --side "  ours (pipeline)" "$ours_bin pipeline $url/ $bench/ours" \
  --before "rm -rf $bench/ours && mkdir $bench/ours" \
  --side "  curl + bsdtar" "curl -sf -o $bench/theirs/mod_tarn.zip $url/mod_tarn.zip && bsdtar -xf $bench/theirs/mod_tarn.zip -C $bench/theirs" \
  --before "rm -rf $bench/theirs && mkdir $bench/theirs")
echo "$pipeline"
# Both sides must have unpacked the same files with the same bytes.
if ! diff -rq "$bench/ours/data" "$bench/theirs/data" >&2; then
  echo "bench: the two sides unpacked different files; no ratio" >&2
  exit 1
fi
echo "  both sides unpacked the same $(find "$bench/ours/data" -type f | wc -l) files, byte for byte"
rm -rf "$bench/theirs" "$bench/ours"

files=${BENCH_MD5_FILES:-2000}
kilobytes=${BENCH_MD5_KB:-500}
echo "bench: writing $files files of $kilobytes KB for the MD5 need test"
mkdir -p "$bench/md5" "$bench/tmp"
chmod 700 "$bench/tmp"
python3 - "$bench/md5" "$files" "$kilobytes" <<'PY'
import os, sys
folder, files, kilobytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(files):
    with open(os.path.join(folder, "f%05d.bin" % i), "wb") as f:
        f.write(os.urandom(kilobytes * 1024))
PY
(cd "$bench/md5" && md5sum -- *.bin >"$bench/md5sums")  # also brings the files into the cache
echo "bench: the MD5 need test over the $files files (all up to date), $runs runs each, interleaved"
md5=$(TMPDIR=$bench/tmp python3 tools/bench/interleave.py --runs "$runs" \
  --side "  ours (update run)" "$ours_bin md5 $bench/md5 $bench/md5sums" \
  --side "  md5sum" "cd $bench/md5 && md5sum -c --quiet $bench/md5sums")
echo "$md5"
rss=$(sed -n '1s/.*peak resident memory \([0-9.]*\) MB.*/\1/p' <<<"$pipeline")
echo "bench update pipeline_ratio=$(sed -n 's/^ratio=//p' <<<"$pipeline")" \
  "md5_ratio=$(sed -n 's/^ratio=//p' <<<"$md5") peak_rss_mb=$rss"
