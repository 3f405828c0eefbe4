# Sourced by the benchmarks.
#
# free_port: a port of 127.0.0.1 nothing listens on (as it was a moment ago).
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# start_bench_nginx BENCH PROBE [NAME [ROOT [RATE]]] serves ROOT (default $BENCH/www) from an
# nginx of its own on a free port of 127.0.0.1, its configuration and logs in $BENCH/NAME (default
# nginx), each connection sent at most RATE bytes a second when given (nginx limit_rate: 10m is
# 10 MB/s). Sets `port` and `nginx_pid`, and returns once PROBE (a path under the root) answers.
# NAME/access.log has a line per request: end time (s), duration (s), status, body bytes sent, Range
# header, path. The caller stops it.
start_bench_nginx() {
  local bench=$1 probe=$2 name=${3:-nginx}
  local root=${4:-$bench/www} rate=${5:-0}
  local dir=$bench/$name
  mkdir -p "$dir"
  port=$(free_port)
  cat >"$dir/nginx.conf" <<CONF
daemon off;
master_process off;
error_log $dir/error.log;
pid $dir/nginx.pid;
events { worker_connections 64; }
http {
  log_format bench '\$msec \$request_time \$status \$body_bytes_sent "\$http_range" \$uri';
  access_log $dir/access.log bench;
  client_body_temp_path $dir/body; proxy_temp_path $dir/proxy;
  fastcgi_temp_path $dir/fastcgi; uwsgi_temp_path $dir/uwsgi;
  scgi_temp_path $dir/scgi;
  server { listen 127.0.0.1:$port; root $root; limit_rate $rate; }
}
CONF
  nginx -c "$dir/nginx.conf" -p "$dir" -e "$dir/error.log" &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/$probe" && break
    sleep 0.05
  done
}
