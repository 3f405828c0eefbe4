# Shared by scripts/demo and scripts/bench: local peers, the demo catalogue, the demo skin and a
# packed demo launcher, all inside one folder. Source it from the repository root; call
# demo_stop_all on exit.

demo_pids=()
demo_stop_all() {
  for pid in "${demo_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

# Waits until FILE holds a line matching PATTERN; prints that line.
wait_for_line() {
  local file=$1 pattern=$2 seconds=${3:-30}
  for ((i = 0; i < seconds * 10; i++)); do
    if grep -m1 -- "$pattern" "$file" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "gave up waiting for '$pattern' in $file" >&2
  return 1
}

# demo_build BUILD_DIR TARGET...: configures (once) and builds only the named targets.
demo_build() {
  local build=$1
  shift
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "$@"
}

# demo_folder DIR: an empty demo folder whose launcher keeps its registry store, shortcut,
# settings and temporary files inside it (exported for everything started afterwards).
demo_folder() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir/www" "$dir/tmp" "$dir/runtime" "$dir/config" "$dir/Desktop"
  chmod 700 "$dir/runtime"
  export XDG_RUNTIME_DIR=$PWD/$dir/runtime TMPDIR=$PWD/$dir/tmp XDG_CONFIG_HOME=$PWD/$dir/config
  echo "XDG_DESKTOP_DIR=\"$PWD/$dir/Desktop\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
}

# demo_serve CTL DIR [SERVE OPTION...]: serves DIR/www and a login gate on 127.0.0.1; sets
# demo_base (the HTTP address) and demo_gate_port.
demo_serve() {
  local ctl=$1 dir=$2
  shift 2
  "$ctl" serve --http 127.0.0.1:0 --root "$dir/www" --gate 127.0.0.1:0 "$@" >"$dir/serve.log" 2>&1 &
  demo_pids+=($!)
  local http_port
  http_port=$(wait_for_line "$dir/serve.log" "listening on http://" | sed 's/.*://')
  demo_gate_port=$(wait_for_line "$dir/serve.log" "listening on gate://" | sed 's/.*://')
  demo_base="http://127.0.0.1:$http_port"
}

# demo_catalogue DIR [PACKAGE_URL]: the mod information (naming the package folder, when given)
# and the server list naming the served gate.
demo_catalogue() {
  local dir=$1 packages=${2:-}
  cat >"$dir/www/mod.json" <<JSON
{"resVer": "?v=1.0.0", "modData": [{"id": "1", "name": "热血传奇", "srvlist": "$demo_base/srvlist.json",
 "winURL": "$packages", "noticeURL": "$demo_base/notice.html", "homeURL": "$demo_base/", "helpURL": "$demo_base/help.html"}]}
JSON
  cat >"$dir/www/srvlist.json" <<'JSON'
{"srvRoot": "demo.local", "custom": {"hideCopyright": 0},
 "serverGroup": [{"tag": 1, "name": "电信专区"}, {"tag": 2, "name": "网通专区"}],
 "serverData": [
  {"tag": 1, "srvid": "101", "srvname": "龙城争霸", "srvip": "127.0.0.1", "port": "GATE", "state": 2},
  {"tag": 1, "srvid": "102", "srvname": "比奇风云", "srvip": "127.0.0.1", "port": "GATE", "state": 1},
  {"tag": 2, "srvid": "201", "srvname": "盟重传说", "srvip": "127.0.0.1", "port": "7201", "state": 3},
  {"tag": 2, "srvid": "202", "srvname": "沙城王者", "srvip": "127.0.0.1", "port": "7202", "state": 4}]}
JSON
  sed -i "s/\"GATE\"/$demo_gate_port/" "$dir/www/srvlist.json"
}

# demo_skin BUILD CTL DIR: draws the demo pictures into DIR/skin-assets, serves the news page,
# points the skin's browser and address buttons at the served copy, compiles DIR/skin.bin and
# composes DIR/skin-preview-art.png.
demo_skin() {
  local build=$1 ctl=$2 dir=$3
  local art="$build/tools/skin_art/skin_art"
  QT_QPA_PLATFORM=offscreen "$art" "$dir/skin-assets"
  cp demo/www/news.html "$dir/www/news.html"
  sed -e "s|http://127.0.0.1:8080|$demo_base|g" \
    -e "s|OpenUrl = 'about:blank'|OpenUrl = '$demo_base/news.html'|" \
    demo/skin/demo_skin.txt >"$dir/demo_skin.txt"
  "$ctl" skin compile "$dir/demo_skin.txt" --assets "$dir/skin-assets" -o "$dir/skin.bin"
  QT_QPA_PLATFORM=offscreen "$art" --preview "$dir/demo_skin.txt" "$dir/skin-assets" \
    "$dir/skin-preview-art.png"
}

# demo_pack BUILD CTL DIR [BASE]: DIR/launcher (BASE, by default BUILD's launcher program, with
# the demo configuration and skin), and its game client folder holding the stand-in Game.exe
# ($demo_game when set, else BUILD's fake game).
demo_pack() {
  local build=$1 ctl=$2 dir=$3 base=${4:-$1/src/ui/launcher}
  mkdir -p "$dir/GameClient1"
  cp "${demo_game:-$build/tests/fake_game}" "$dir/GameClient1/Game.exe"
  cat >"$dir/config.json" <<JSON
{"Title": "热血传奇", "ServerListURL": "$demo_base/mod.json", "ServerListURL2": "http://127.0.0.1:1/mod.json",
 "ServerListURL3": "", "sAppName": "热血传奇", "sGameAddress": "$demo_base/modlist.json",
 "SignKey": "demo-sign-key", "nGMNum": 1001, "nGMChannel": 1}
JSON
  "$ctl" pack --launcher "$base" --config "$dir/config.json" \
    --skin "$dir/skin.bin" -o "$dir/launcher"
}

# demo_publish_newer_launcher BUILD CTL DIR [BASE]: the demo launcher packed again with a new
# title, served as DIR/www/launcher-new and published with its digest in the mod information's
# "launcher" member, so DIR/launcher replaces itself with it.
demo_publish_newer_launcher() {
  local build=$1 ctl=$2 dir=$3 base=${4:-$1/src/ui/launcher}
  sed 's/"Title": "热血传奇"/"Title": "热血传奇 新版"/' "$dir/config.json" >"$dir/config-new.json"
  "$ctl" pack --launcher "$base" --config "$dir/config-new.json" \
    --skin "$dir/skin.bin" -o "$dir/www/launcher-new"
  python3 - "$dir/www/mod.json" "$demo_base/launcher-new" "$(md5sum <"$dir/www/launcher-new" | cut -d' ' -f1)" <<'PY'
import json, sys
path, url, digest = sys.argv[1:]
document = json.load(open(path, encoding="utf-8"))
document["launcher"] = {"LoginVerURL": url, "LoginVerFile": "launcher", "LoginVerMD5": digest,
                        "LoginVerKind": 0, "LoginVerZip": 0}
json.dump(document, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
  echo "published a newer launcher: $demo_base/launcher-new"
}
