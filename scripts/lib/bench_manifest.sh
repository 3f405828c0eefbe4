#!/usr/bin/env bash
# scripts/bench manifest: the release manifest update against its references, each side timed
# as whole processes by wall clock, served by a local nginx on 127.0.0.1.
# A synthetic client of BENCH_MANIFEST_FILES (default 2000) files and BENCH_MANIFEST_MB (default
# 2048) MB: ten large files hold half of it. BENCH_RUNS (default 3) runs of each side.
#   changed   1% of the files changed: bytes fetched beside those files' size plus the manifest,
#             time beside curl fetching exactly those files;
#   blocks    4 KB changed inside each of the ten large files: bytes fetched beside ten blocks
#             plus the manifest, and zsync's bytes and time for the same change beside ours;
#   repair    3 damaged files: time beside sha256sum over the client plus curl of the 3 files;
#   start     nothing changed, warm cache: the whole check of the 2,000 files.
# The last line is `bench manifest k=v …`.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${LAUNCHER_BUILD_DIR:-build/release}
bench_build manifest_bench launcherctl
runs=${BENCH_RUNS:-3}
files=${BENCH_MANIFEST_FILES:-2000}
megabytes=${BENCH_MANIFEST_MB:-2048}
ours=$PWD/$build/tools/bench/manifest_bench
ctl=$PWD/$build/tools/launcherctl/launcherctl
bench=$PWD/build/bench-manifest
rm -rf "$bench"
mkdir -p "$bench/release" "$bench/www" "$bench/nginx" "$bench/client" "$bench/v1" "$bench/curl"

echo "bench: writing a client of $files files, $megabytes MB"
python3 - "$bench/release" "$files" "$megabytes" <<'PY'
import os, sys
folder, files, megabytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
half = megabytes * 1024 * 1024 // 2
for i in range(10):
    os.makedirs(f"{folder}/big", exist_ok=True)
    with open(f"{folder}/big/f{i}.pak", "wb") as f:
        for _ in range(half // 10 // (1 << 20)):
            f.write(os.urandom(1 << 20))
small = half // (files - 10)
for i in range(files - 10):
    os.makedirs(f"{folder}/data/{i % 40:02d}", exist_ok=True)
    with open(f"{folder}/data/{i % 40:02d}/file{i:05d}.dat", "wb") as f:
        f.write(os.urandom(small))
PY
publish() { "$ctl" release make "$bench/release" "$bench/www/win" --version "$1" >/dev/null; }
publish 1

source scripts/lib/bench_nginx.sh
start_bench_nginx "$bench" win/mod_tarn_manifest.json
trap 'kill $nginx_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$bench"' EXIT
url="http://127.0.0.1:$port/win"
ratio_of() { sed -n 's/^ratio=//p' <<<"$1"; }
update() { "$ours" update "$url/" "$bench/client" "$bench/cache" "$@"; }
fetched_of() { sed -n 's/.*fetched_bytes=\([0-9]*\).*/\1/p' <<<"$1"; }
manifest_bytes() { stat -c %s "$bench/www/win/mod_tarn_manifest.json"; }
version_copy() { echo "{\"version\":\"$1\"}" >"$bench/client/mod_tarn_version.txt"; }

echo "bench: first install: $(update)"
# The launcher's digest cache as it stands after release 1: restoring the player's release-1
# client restores it too, as a player who installed release 1 has it.
cp -p "$bench/cache" "$bench/cache.v1"
# The client was just written: its write-back to disk must not land inside the timed runs.
sync

echo "bench: a start with nothing changed and a warm cache, $runs runs"
start=$(python3 tools/bench/interleave.py --runs "$runs" \
  --side "  ours (check, whole process)" "$ours update $url/ $bench/client $bench/cache" \
  --before "echo '{\"version\":\"0\"}' >$bench/client/mod_tarn_version.txt" \
  --side "  nothing" "true")
echo "$start"
# Inside the process: what a running launcher spends, its libraries already loaded.
start_ms=$(for _ in $(seq "$runs"); do
  version_copy 0
  update | sed -n 's/.*elapsed_ms=\([0-9.]*\).*/\1/p'
done | python3 -c "import statistics, sys; print('%.1f' % statistics.median(float(l) for l in sys.stdin))")
echo "  ours inside the process: median $start_ms ms"

changed=$(find "$bench/release/data" -type f | sort | awk -v n=$((files / 100)) 'NR % 99 == 1 && c < n {print; c++}')
changed_bytes=0
curl_args=()
for file in $changed; do
  relative=${file#"$bench/release/"}
  mkdir -p "$bench/v1/$(dirname "$relative")"
  cp -p "$file" "$bench/v1/$relative"
  head -c "$(stat -c %s "$file")" /dev/urandom >"$file"
  changed_bytes=$((changed_bytes + $(stat -c %s "$file")))
  curl_args+=(-o "$bench/curl/$(basename "$relative")" "$url/mod_tarn_files/$relative")
done
publish 2
sync
restore_v1="cp -rp $bench/v1/. $bench/client/ && cp -p $bench/cache.v1 $bench/cache && echo '{\"version\":\"1\"}' >$bench/client/mod_tarn_version.txt"
echo "bench: $(wc -w <<<"$changed") files changed ($changed_bytes bytes), $runs runs each, interleaved"
changed_run=$(python3 tools/bench/interleave.py --runs "$runs" \
  --side "  ours (update)" "$ours update $url/ $bench/client $bench/cache" --before "$restore_v1" \
  --side "  curl (those files)" "curl -sf ${curl_args[*]}")
echo "$changed_run"
bash -c "$restore_v1"
fetched=$(fetched_of "$(update)")
bytes_ratio=$(python3 -c "print('%.3f' % ($fetched / ($changed_bytes + $(manifest_bytes))))")
echo "  fetched $fetched bytes: ${bytes_ratio}x the changed files plus the manifest"

big_blocks=$(($(stat -c %s "$bench/release/big/f0.pak") / 1048576))
for i in $(seq 0 9); do
  head -c 4096 /dev/urandom | dd of="$bench/release/big/f$i.pak" bs=4096 \
    seek=$(((i % big_blocks) * 1048576 + 1000)) oflag=seek_bytes conv=notrunc status=none
done
publish 3
echo "bench: 4 KB changed inside each of the ten large files"
zsync_bytes=0
zsync_ms=0
if command -v zsyncmake >/dev/null && command -v zsync >/dev/null; then
  # zsync from the same old files to the same new ones, its control files made beforehand as
  # an operator would publish them; its bytes count the control file it fetches too.
  mkdir -p "$bench/zsync"
  for i in $(seq 0 9); do
    (cd "$bench/www/win/mod_tarn_files/big" && zsyncmake -u "f$i.pak" -o "f$i.pak.zsync" "f$i.pak")
  done
  zsync_start=$(date +%s%N)
  for i in $(seq 0 9); do
    got=$(cd "$bench/zsync" && zsync -q -i "$bench/client/big/f$i.pak" -o "f$i.pak" \
      "$url/mod_tarn_files/big/f$i.pak.zsync" 2>&1 | sed -n 's/.*fetched \([0-9]*\).*/\1/p')
    control=$(stat -c %s "$bench/www/win/mod_tarn_files/big/f$i.pak.zsync")
    zsync_bytes=$((zsync_bytes + ${got:-0} + control))
  done
  zsync_ms=$(python3 -c "print('%.0f' % (($(date +%s%N) - $zsync_start) / 1e6))")
  cmp -s "$bench/zsync/f0.pak" "$bench/release/big/f0.pak" || echo "  zsync: its f0.pak differs" >&2
  rm -rf "$bench/zsync"
fi
block_start=$(date +%s%N)
fetched=$(fetched_of "$(update)")
block_ms=$(python3 -c "print('%.0f' % (($(date +%s%N) - $block_start) / 1e6))")
blocks_ratio=$(python3 -c "print('%.3f' % ($fetched / (10 * 1048576 + $(manifest_bytes))))")
echo "  ours: $fetched bytes in $block_ms ms: ${blocks_ratio}x ten blocks plus the manifest"
if ((zsync_bytes > 0)); then
  echo "  zsync: $zsync_bytes bytes (control files included) in $zsync_ms ms"
else
  echo "  zsync: not installed (scripts/setup installs it)"
fi

damage="for i in 1 2 3; do printf 'damage' | dd of=$bench/client/big/f\$i.pak bs=1 seek=5000 conv=notrunc status=none; done"
theirs_repair="find $bench/client -type f -print0 | xargs -0 sha256sum >/dev/null && curl -sf -o $bench/curl/1 $url/mod_tarn_files/big/f1.pak -o $bench/curl/2 $url/mod_tarn_files/big/f2.pak -o $bench/curl/3 $url/mod_tarn_files/big/f3.pak"
echo "bench: repair of 3 damaged files, $runs runs each, interleaved"
repair=$(python3 tools/bench/interleave.py --runs "$runs" \
  --side "  ours (repair)" "$ours update $url/ $bench/client $bench/cache repair" --before "$damage" \
  --side "  sha256sum + curl" "$theirs_repair")
echo "$repair"
echo "bench manifest changed_time_ratio=$(ratio_of "$changed_run") changed_bytes_ratio=$bytes_ratio" \
  "blocks_bytes_ratio=$blocks_ratio zsync_bytes=$zsync_bytes zsync_ms=$zsync_ms block_ms=$block_ms repair_time_ratio=$(ratio_of "$repair") start_ms=$start_ms"
