# Sourced by the benchmarks: start_bench_nginx BENCH PROBE serves $BENCH/www from an nginx of its
# own on a free port of 127.0.0.1 (configuration and logs in $BENCH/nginx), sets `port` and
# `nginx_pid`, and returns once PROBE (a path under the root) answers. The caller stops it.
start_bench_nginx() {
  local bench=$1 probe=$2
  mkdir -p "$bench/nginx"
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
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/$probe" && break
    sleep 0.05
  done
}
