#!/usr/bin/env bash
# scripts/bench mirrors: the release manifest update over three mirrors on 127.0.0.1, each run a
# whole process timed by wall clock. A file set of BENCH_MIRRORS_FILES (default 4) files and
# BENCH_MIRRORS_MB (default 500) MB is published with `release make`; the mirrors are a port
# nothing listens on (refuses), an nginx sending each connection a tenth of the fast one's rate,
# and a fast nginx (BENCH_MIRRORS_FAST_KB KB/s a connection, default 51200: 50 MB/s, so two
# connections fetch the set in about 5 s). nginx's limit_rate keeps the figures machine-
# independent, but it lets each request have its first second's worth at once: a request much
# shorter than a second of its rate is barely slowed. The launcher lists the three with the same
# priority, the refusing one first (it is winURL too); the order of the other two is the
# operator's whim, so the time is taken for both. BENCH_RUNS (default 3) runs of each side.
#   time     the update beside curl fetching the same files from a mirror like the fast one
#            alone, two at a time (the most connections the launcher opens to one host);
#   corrupt  the fast mirror serving one block damaged: the files must come out byte-identical;
#            the bytes the mirrors sent beyond the file set's size are the extra;
#   limit    a download limit of 5 MB/s: the rate of verified bytes over 10 s (from 2 s to
#            12 s of the run) beside the limit, with the most requests served at once.
# The last line is `bench mirrors k=v …`.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${LAUNCHER_BUILD_DIR:-build/release}
bench_build manifest_bench launcherctl
runs=${BENCH_RUNS:-3}
files=${BENCH_MIRRORS_FILES:-4}
megabytes=${BENCH_MIRRORS_MB:-500}
fast_kb=${BENCH_MIRRORS_FAST_KB:-51200}
slow_kb=$((fast_kb / 10))
limit_kb=5120
ours=$PWD/$build/tools/bench/manifest_bench
ctl=$PWD/$build/tools/launcherctl/launcherctl
bench=$PWD/build/bench-mirrors
rm -rf "$bench"
mkdir -p "$bench/release" "$bench/curl"

echo "bench: writing $files files, $megabytes MB"
python3 - "$bench/release" "$files" "$megabytes" <<'PY'
import os, sys
folder, files, megabytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(files):
    with open(f"{folder}/f{i}.bin", "wb") as f:
        for _ in range(megabytes // files):
            f.write(os.urandom(1 << 20))
PY
"$ctl" release make "$bench/release" "$bench/www/win" --version 1 >/dev/null
rm -rf "$bench/release"  # the published copies are the bytes every run must end with
published=$bench/www/win/mod_tarn_files
set_bytes=$(stat -c %s "$published"/* | awk '{total += $1} END {print total}')

# The corrupt mirror serves the same publication (hard links) but for one byte in the middle
# block of the second file, a copy of its own.
victim=f$((files > 1 ? 1 : 0)).bin
victim_block=$(($(stat -c %s "$published/$victim") / 1048576 / 2))
cp -al "$bench/www" "$bench/corrupt"
rm "$bench/corrupt/win/mod_tarn_files/$victim"
cp "$published/$victim" "$bench/corrupt/win/mod_tarn_files/$victim"
damaged_at=$((victim_block * 1048576 + 1000))
python3 - "$bench/corrupt/win/mod_tarn_files/$victim" "$damaged_at" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(int(sys.argv[2]))
    byte = f.read(1)
    f.seek(int(sys.argv[2]))
    f.write(bytes([byte[0] ^ 0xFF]))
PY

source scripts/lib/bench_nginx.sh
nginx_pids=()
trap 'kill "${nginx_pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$bench"' EXIT
declare -A url
# mirror NAME ROOT RATE: an nginx of the bench, its address in url[NAME].
mirror() {
  start_bench_nginx "$bench" win/mod_tarn_manifest.json "$1" "$2" "$3"
  url[$1]=http://127.0.0.1:$port/win
  nginx_pids+=("$nginx_pid")
}
mirror fast "$bench/www" "${fast_kb}k"
mirror slow "$bench/www" "${slow_kb}k"
mirror corrupt "$bench/corrupt" "${fast_kb}k"
mirror direct "$bench/www" "${fast_kb}k"  # curl's, so the mirrors' logs are the launcher's alone
dead=http://127.0.0.1:$(free_port)/win
logs=("$bench/fast/access.log" "$bench/slow/access.log" "$bench/corrupt/access.log")

# The launcher's update of the client over the refusing mirror and the two named, listed in
# that order.
ours_command() {  # FIRST SECOND [OPTION...]
  echo "$ours update $dead/ $bench/client $bench/cache --mirror $dead/ --mirror ${url[$1]}/" \
    "--mirror ${url[$2]}/ ${*:3}"
}
ours_update() { bash -c "$(ours_command "$@")"; }
fresh="rm -rf $bench/client $bench/cache"
clear_logs() { for log in "${logs[@]}"; do : >"$log"; done; }
identical() {
  for file in "$published"/*; do
    cmp -s "$file" "$bench/client/$(basename "$file")" || { echo 0; return; }
  done
  echo 1
}
# served RUNS: what each mirror sent of the files a run since the logs were cleared, the most
# requests served at once, the requests for the damaged file, and whether the corrupt mirror
# sent its damaged block.
served() {
  python3 - "$1" "$victim" "$damaged_at" "${logs[@]}" <<'PY'
import sys
runs, victim, damaged_at, logs = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4:]
spans, total, lines, damaged_sent = [], 0, [], 0
for log in logs:
    name = log.split("/")[-2]
    sent = 0
    for line in open(log):
        end, took, status, body, rest = line.rstrip("\n").split(" ", 4)
        header, uri = rest.rsplit(" ", 1)
        header = header.strip('"')
        if "/mod_tarn_files/" not in uri:
            continue
        sent += int(body)
        spans.append((float(end) - float(took), float(end)))
        if uri.endswith("/" + victim):
            lines.append(f"    {name}: {header} status {status}, {body} bytes sent")
            first = int(header.split("=")[1].split("-")[0]) if header.startswith("bytes=") else 0
            if name == "corrupt" and first <= damaged_at < first + int(body):
                damaged_sent = 1
    total += sent
    print(f"  {name} sent {sent / runs / 1048576:.1f} MB of the files a run")
events = sorted([(s, 1) for s, _ in spans] + [(e, -1) for _, e in spans])
now = peak = 0
for _, step in events:
    now += step
    peak = max(peak, now)
print(f"  at most {peak} requests served at once")
print(f"  requests for {victim}:")
print("\n".join(lines))
print(f"sent_bytes={total} damaged_sent={damaged_sent}")
PY
}

curl_args=()
for file in "$published"/*; do
  curl_args+=(-o "$bench/curl/$(basename "$file")" "${url[direct]}/mod_tarn_files/$(basename "$file")")
done
time_ratios=()
for order in "slow fast" "fast slow"; do
  read -r first second <<<"$order"
  echo "bench: time to complete, refusing, $first and $second mirror listed in that order," \
    "$runs runs each, interleaved"
  clear_logs
  time_run=$(python3 tools/bench/interleave.py --runs "$runs" \
    --side "  ours (refusing, $first, $second mirror)" "$(ours_command "$first" "$second")" \
    --before "$fresh" \
    --side "  curl (a fast mirror alone, two files at a time)" \
    "curl -sf --parallel --parallel-immediate --parallel-max 2 ${curl_args[*]}" \
    --before "rm -f $bench/curl/*")
  echo "$time_run"
  served $((runs + 1)) | grep ' sent .* a run$\|^  at most'
  time_ratios+=("$(sed -n 's/^ratio=//p' <<<"$time_run")")
done
rm -rf "$bench/curl"

echo "bench: the fast mirror serving block $victim_block of $victim damaged"
bash -c "$fresh"
clear_logs
start=$(date +%s%N)
corrupt_out=$(ours_update slow corrupt) || echo "  the update failed" >&2
corrupt_ms=$(python3 -c "print('%.0f' % (($(date +%s%N) - $start) / 1e6))")
corrupt_identical=$(identical)
corrupt_served=$(served 1)
sent_bytes=$(sed -n 's/^sent_bytes=\([0-9]*\).*/\1/p' <<<"$corrupt_served")
damaged_sent=$(sed -n 's/.*damaged_sent=//p' <<<"$corrupt_served")
extra_bytes=$((sent_bytes - set_bytes))
grep -v '^sent_bytes=' <<<"$corrupt_served"
echo "  ours: $corrupt_out ($corrupt_ms ms)"
echo "  damaged block sent by the corrupt mirror: $damaged_sent; byte-identical: $corrupt_identical"
echo "  the mirrors sent $sent_bytes bytes for $set_bytes: $extra_bytes extra beside one block" \
  "(1048576), ratio $(python3 -c "print('%.2f' % ($extra_bytes / 1048576))")"

echo "bench: a download limit of $limit_kb KB/s"
bash -c "$fresh"
clear_logs
ours_update slow fast --limit-kb "$limit_kb" --progress --seconds 13 >"$bench/progress" || true
limit_figures=$(python3 - "$limit_kb" "$bench/progress" <<'PY'
import sys
limit = int(sys.argv[1]) * 1024
samples = [(float(ms[3:]), int(b[6:])) for _, ms, b in
           (line.split() for line in open(sys.argv[2]) if line.startswith("progress "))]
def at(ms):
    return min(samples, key=lambda s: abs(s[0] - ms))
(t0, b0), (t1, b1) = at(2000), at(12000)
rate = (b1 - b0) / ((t1 - t0) / 1000)
print(f"rate_kbps={rate / 1024:.0f} error_pct={(rate - limit) / limit * 100:+.1f} "
      f"window_s={(t1 - t0) / 1000:.1f}")
PY
)
limit_rate=$(sed -n 's/.*rate_kbps=\([0-9]*\).*/\1/p' <<<"$limit_figures")
limit_error=$(sed -n 's/.*error_pct=\([-+0-9.]*\).*/\1/p' <<<"$limit_figures")
served 1 | grep '^  at most'
echo "  measured $limit_rate KB/s over $(sed -n 's/.*window_s=\([0-9.]*\).*/\1/p' <<<"$limit_figures") s" \
  "beside the limit $limit_kb KB/s: ratio $(python3 -c "print('%.3f' % ($limit_rate / $limit_kb))")," \
  "error $limit_error%"

worst=$(printf '%s\n' "${time_ratios[@]}" | sort -g | tail -n1)
echo "bench mirrors time_ratio=$worst time_ratio_slow_first=${time_ratios[0]}" \
  "time_ratio_fast_first=${time_ratios[1]} corrupt_identical=$corrupt_identical" \
  "corrupt_damaged_sent=$damaged_sent corrupt_extra_bytes=$extra_bytes corrupt_ms=$corrupt_ms" \
  "limit_rate_kbps=$limit_rate limit_error_pct=$limit_error"
