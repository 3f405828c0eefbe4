# Sourced by the benchmarks.
#
# free_port: a port of 127.0.0.1 nothing listens on (as it was a moment ago).
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# start_bench_nginx BENCH PROBE [NAME [ROOT]] serves ROOT (default $BENCH/www) from an nginx of
# its own on a free port of 127.0.0.1, its configuration and logs in $BENCH/NAME (default nginx).
# Sets `port` and `nginx_pid`, and returns once PROBE (a path under the root) answers.
# NAME/access.log has a line per request: status, bytes sent, body bytes sent, Range header,
# path. The caller stops it.
start_bench_nginx() {
  local bench=$1 probe=$2 name=${3:-nginx}
  local root=${4:-$bench/www}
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
  log_format bench '\$status \$bytes_sent \$body_bytes_sent "\$http_range" \$uri';
  access_log $dir/access.log bench;
  client_body_temp_path $dir/body; proxy_temp_path $dir/proxy;
  fastcgi_temp_path $dir/fastcgi; uwsgi_temp_path $dir/uwsgi;
  scgi_temp_path $dir/scgi;
  server { listen 127.0.0.1:$port; root $root; }
}
CONF
  nginx -c "$dir/nginx.conf" -p "$dir" -e "$dir/error.log" &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/$probe" && break
    sleep 0.05
  done
}
