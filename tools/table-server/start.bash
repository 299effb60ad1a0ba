# Sourced by tools/demo.sh and bench/measure.sh: starts the table server (or the practice
# table, which takes the same options) on a free port the kernel picks, in a session of its own:
# the caller ends it, after the client it serves, and not a Ctrl-C at the terminal (setsid runs
# in place in a script's background job, so the process is the server's).
#   start_table_server SERVER PORT-FILE LOG [SERVER ARGUMENTS...]
# Leaves the server's process id in `server` and its port in `port`.
start_table_server() {
  local binary=$1 port_file=$2 log=$3
  shift 3
  rm -f "$port_file"
  setsid "$binary" --port 0 --port-file "$port_file" --log "$log" "$@" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 100); do [ -s "$port_file" ] && break; kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
  port=$(cat "$port_file")
}
