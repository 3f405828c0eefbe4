#!/usr/bin/env bash
# scripts/bench update: the package pipeline against curl + bsdtar, and the MD5 need test
# against md5sum, measured in the same run on the same machine. BENCH_MB (default 500) sizes the
# package; BENCH_MD5_FILES (default 2000) and BENCH_MD5_KB (default 500) size the MD5 set.
# Everything runs under build/bench on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup
build=${LAUNCHER_BUILD_DIR:-build/dev}
cmake --preset dev >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target bench_update
bench=$PWD/build/bench
rm -rf "$bench"
mkdir -p "$bench/www/win" "$bench/nginx" "$bench/ours" "$bench/theirs"
megabytes=${BENCH_MB:-500}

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
echo '{"version":"1"}' >"$bench/www/win/mod_tarn_version.txt"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$bench/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
error_log $bench/nginx/error.log;
pid $bench/nginx/nginx.pid;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $bench/nginx/body; proxy_temp_path $bench/nginx/proxy;
  fastcgi_temp_path $bench/nginx/fastcgi; uwsgi_temp_path $bench/nginx/uwsgi;
  scgi_temp_path $bench/nginx/scgi;
  server { listen 127.0.0.1:$port; root $bench/www; }
}
CONF
nginx -c "$bench/nginx/nginx.conf" -p "$bench/nginx" -e "$bench/nginx/error.log" &
nginx_pid=$!
trap 'kill $nginx_pid 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/win/mod_tarn_version.txt" && break; sleep 0.05; done

figure() { grep "^$1=" | cut -d= -f2; }
now() { date +%s.%N; }
calc() { python3 -c "print('%.2f' % ($1))"; }

echo "bench: theirs: curl -o, then bsdtar -xf"
start=$(now)
curl -s -o "$bench/theirs/mod_tarn.zip" "http://127.0.0.1:$port/win/mod_tarn.zip"
bsdtar -xf "$bench/theirs/mod_tarn.zip" -C "$bench/theirs"
theirs=$(calc "$(now) - $start")
echo "bench: ours: the launcher's pipeline (download with resumption, unpack, name repair)"
ours_out=$("$build/tests/bench_update" pipeline "http://127.0.0.1:$port/win/" "$bench/ours")
ours=$(echo "$ours_out" | figure seconds)
rss=$(echo "$ours_out" | figure peak_rss_mb)
printf 'pipeline  ours %8.2f s   curl+bsdtar %8.2f s   (files unpacked: ours %s, theirs %s)\n' \
  "$ours" "$theirs" "$(find "$bench/ours" -type f -name '*.dat' | wc -l)" \
  "$(find "$bench/theirs" -type f -name '*.dat' | wc -l)"
rm -rf "$bench/theirs" "$bench/ours"

files=${BENCH_MD5_FILES:-2000}
kilobytes=${BENCH_MD5_KB:-500}
echo "bench: writing $files files of $kilobytes KB for the MD5 need test"
mkdir -p "$bench/md5"
python3 - "$bench/md5" "$files" "$kilobytes" <<'PY'
import os, sys
folder, files, kilobytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(files):
    with open(os.path.join(folder, "f%05d.bin" % i), "wb") as f:
        f.write(os.urandom(kilobytes * 1024))
PY
(cd "$bench/md5" && md5sum -- *.bin >"$bench/md5sums")  # also brings the files into the cache
start=$(now)
(cd "$bench/md5" && md5sum -- *.bin >/dev/null)
md5_theirs=$(calc "$(now) - $start")
md5_out=$("$build/tests/bench_update" md5 "$bench/md5" "$bench/md5sums")
md5_ours=$(echo "$md5_out" | figure seconds)
printf 'md5 need  ours %8.2f s   md5sum      %8.2f s\n' "$md5_ours" "$md5_theirs"
printf 'peak resident memory of the pipeline: %s MB\n' "$rss"
echo "bench update pipeline_ratio=$(calc "$ours / $theirs")" \
  "md5_ratio=$(calc "$md5_ours / $md5_theirs") peak_rss_mb=$rss"
