#!/usr/bin/env bash
# scripts/bench mirrors: the release manifest update over three mirrors on 127.0.0.1, each run a
# whole process timed by wall clock. A file set of BENCH_MIRRORS_FILES (default 4) files and
# BENCH_MIRRORS_MB (default 500) MB is published with `release make`; the mirrors are a port
# nothing listens on (refuses), a throttled one with a tenth of the fast one's bandwidth, and a
# fast one (BENCH_MIRRORS_FAST_KB KB/s, default 51200: 50 MB/s, so the set takes 10 s). Each
# live mirror is an nginx behind tools/bench/pace_relay.py, which holds all the connections to
# it together to its bandwidth, as a host's link does; that keeps the figures machine-
# independent where nginx's limit_rate cannot (it is per request, and lets each request have its
# first second's worth at once: ranges of a few MB would not be slowed at all). The launcher
# lists the three with one priority, the refusing one first (it is winURL too); the order of the
# other two is the operator's whim, so the time is taken for both. BENCH_RUNS (default 3) runs.
#   time     the update beside curl fetching the same files, one after another, from a mirror
#            like the fast one alone;
#   corrupt  the fast mirror serving one block damaged: the files must come out byte-identical;
#            the bytes the launcher's ranges received beyond the set's size are the extra;
#   limit    a download limit of 5 MB/s: the rate of the bytes received over 10 s (from 2 s to
#            12 s of the run, sampled every 100 ms) beside the limit, with the most ranges under
#            way at once.
# The last line is `bench mirrors k=v …`.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${LAUNCHER_BUILD_DIR:-build/release}
bench_build manifest_bench launcherctl
runs=${BENCH_RUNS:-3}
files=${BENCH_MIRRORS_FILES:-4}
megabytes=${BENCH_MIRRORS_MB:-500}
fast_kb=${BENCH_MIRRORS_FAST_KB:-51200}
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
damaged_at=$((victim_block * 1048576 + 1000))
cp -al "$bench/www" "$bench/corrupt"
rm "$bench/corrupt/win/mod_tarn_files/$victim"
cp "$published/$victim" "$bench/corrupt/win/mod_tarn_files/$victim"
python3 - "$bench/corrupt/win/mod_tarn_files/$victim" "$damaged_at" <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(int(sys.argv[2]))
    byte = f.read(1)
    f.seek(int(sys.argv[2]))
    f.write(bytes([byte[0] ^ 0xFF]))
PY
# The set was just written: its write-back to disk must not land inside the timed runs.
sync

source scripts/lib/bench_nginx.sh
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$bench"' EXIT
declare -A url
# mirror NAME ROOT KB: an nginx serving ROOT behind a relay of KB KB/s, its address in url[NAME].
mirror() {
  start_bench_nginx "$bench" win/mod_tarn_manifest.json "$1" "$2"
  pids+=("$nginx_pid")
  local relay_port
  relay_port=$(free_port)
  python3 tools/bench/pace_relay.py "$relay_port" "$port" $(($3 * 1024)) >"$bench/$1/relay.out" &
  pids+=("$!")
  for _ in $(seq 100); do
    grep -q ready "$bench/$1/relay.out" && break
    sleep 0.05
  done
  url[$1]=http://127.0.0.1:$relay_port/win
}
mirror fast "$bench/www" "$fast_kb"
mirror slow "$bench/www" $((fast_kb / 10))
mirror corrupt "$bench/corrupt" "$fast_kb"
mirror direct "$bench/www" "$fast_kb"  # curl's, so the mirrors' logs are the launcher's alone
dead=http://127.0.0.1:$(free_port)/win
names=(fast slow corrupt)

# The launcher's update of the client over the refusing mirror and the two named, listed in
# that order.
ours_command() {  # FIRST SECOND [OPTION...]
  echo "$ours update $dead/ $bench/client $bench/cache --mirror $dead/ --mirror ${url[$1]}/" \
    "--mirror ${url[$2]}/ ${*:3}"
}
ours_update() { bash -c "$(ours_command "$@")"; }
fresh="rm -rf $bench/client $bench/cache"
clear_logs() { for name in "${names[@]}"; do : >"$bench/$name/access.log"; done; }
identical() {
  for file in "$published"/*; do
    cmp -s "$file" "$bench/client/$(basename "$file")" || { echo 0; return; }
  done
  echo 1
}
# served RUNS: what each mirror sent of the files a run since the logs were cleared (with a
# transfer cut short, what it had sent when it saw that), the requests for the damaged file, and
# whether the corrupt mirror sent its damaged block.
served() {
  python3 - "$1" "$victim" "$damaged_at" "$bench" "${names[@]}" <<'PY'
import sys
runs, victim, damaged_at, bench, names = (int(sys.argv[1]), sys.argv[2], int(sys.argv[3]),
                                          sys.argv[4], sys.argv[5:])
lines, damaged_sent = [], 0
for name in names:
    sent = 0
    for line in open(f"{bench}/{name}/access.log"):
        status, _, body, rest = line.rstrip("\n").split(" ", 3)
        header, uri = rest.rsplit(" ", 1)
        header = header.strip('"')
        if "/mod_tarn_files/" not in uri:
            continue
        sent += int(body)
        if uri.endswith("/" + victim):
            first = int(header.split("=")[1].split("-")[0]) if header.startswith("bytes=") else 0
            lines.append((name, first, f"    {name}: {header} status {status}"))
            if name == "corrupt" and first <= damaged_at < first + int(body):
                damaged_sent = 1
    print(f"  {name} sent {sent / runs / 1048576:.1f} MB of the files a run")
print(f"  requests for {victim}:")
print("\n".join(text for _, _, text in sorted(lines)))
print(f"damaged_sent={damaged_sent}")
PY
}
# figure NAME TEXT: the value of NAME=… in TEXT.
figure() { sed -n "s/.*\b$1=\([-+0-9.]*\).*/\1/p" <<<"$2" | tail -n1; }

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
    --side "  curl (a fast mirror alone)" "curl -sf ${curl_args[*]}" \
    --before "rm -f $bench/curl/*")
  echo "$time_run"
  served $((runs + 1)) | grep ' sent .* a run$'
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
damaged_sent=$(figure damaged_sent "$corrupt_served")
received=$(figure received_bytes "$corrupt_out")
extra_bytes=$((received - set_bytes))
grep -v '^damaged_sent=' <<<"$corrupt_served"
echo "  ours: $corrupt_out ($corrupt_ms ms)"
echo "  damaged block sent by the corrupt mirror: $damaged_sent; byte-identical: $corrupt_identical"
echo "  the ranges received $received bytes for $set_bytes: $extra_bytes extra beside one block" \
  "(1048576), ratio $(python3 -c "print('%.2f' % ($extra_bytes / 1048576))")"

echo "bench: a download limit of $limit_kb KB/s"
bash -c "$fresh"
clear_logs
ours_update slow fast --limit-kb "$limit_kb" --progress --seconds 13 >"$bench/progress" || true
limit_figures=$(python3 - "$limit_kb" "$bench/progress" <<'PY'
import sys
limit = int(sys.argv[1]) * 1024
samples = [(float(ms[3:]) / 1000, int(got[9:])) for _, ms, got in
           (line.split() for line in open(sys.argv[2]) if line.startswith("progress "))]
# Bytes arrive in pieces of up to a quarter second's worth of the limit: the least-squares slope
# of every sample evens that out where two samples alone would not.
window = [(t, got) for t, got in samples if 2 <= t <= 12]
mean_t = sum(t for t, _ in window) / len(window)
mean_got = sum(got for _, got in window) / len(window)
rate = (sum((t - mean_t) * (got - mean_got) for t, got in window) /
        sum((t - mean_t) ** 2 for t, _ in window))
print(f"rate_kbps={rate / 1024:.0f} error_pct={round((rate - limit) / limit * 100, 1) + 0:+.1f} "
      f"window_s={window[-1][0] - window[0][0]:.1f}")
PY
)
limit_rate=$(figure rate_kbps "$limit_figures")
limit_error=$(figure error_pct "$limit_figures")
echo "  ours: $(tail -n1 "$bench/progress")"
echo "  measured $limit_rate KB/s over $(figure window_s "$limit_figures") s beside the limit" \
  "$limit_kb KB/s: ratio $(python3 -c "print('%.3f' % ($limit_rate / $limit_kb))"), error" \
  "$limit_error%, with at most $(figure ranges_at_once "$(tail -n1 "$bench/progress")") ranges" \
  "under way at once"

worst=$(printf '%s\n' "${time_ratios[@]}" | sort -g | tail -n1)
echo "bench mirrors time_ratio=$worst time_ratio_slow_first=${time_ratios[0]}" \
  "time_ratio_fast_first=${time_ratios[1]} corrupt_identical=$corrupt_identical" \
  "corrupt_damaged_sent=$damaged_sent corrupt_extra_bytes=$extra_bytes corrupt_ms=$corrupt_ms" \
  "limit_rate_kbps=$limit_rate limit_error_pct=$limit_error"
