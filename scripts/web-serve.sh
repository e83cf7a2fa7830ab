# Sourced by the web scripts: serve_site SITE WORK serves the folder SITE from
# 127.0.0.1 on a port the system picks, its log in WORK/server.log, and sets
# $server (the server's process) and $port; it fails when the server does not start.
serve_site() {
  (cd "$1" && exec python3 -u -m http.server 0 --bind 127.0.0.1 >"$2/server.log" 2>&1) &
  server=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$2/server.log" | head -1)
    [[ -n $port ]] && return 0
    sleep 0.1
  done
  echo "the web server did not start:" >&2
  cat "$2/server.log" >&2
  return 1
}
