#!/usr/bin/env bash
# The demo: the client at the practice table, against three robots, hand after hand. With no
# display it runs under Xvfb and saves a screenshot of the screen every two seconds into
# build/demo/. DEMO_SECONDS=N stops it after N s; without it, it runs until Ctrl-C (status 130).
set -euo pipefail
BUILD=${1:?usage: demo.sh BUILD-FOLDER [watch]}
MODE=${2:-play}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
STAGE=$BUILD/stage
OUT=$BUILD/demo
mkdir -p "$OUT"
helpers=()
client=
# The client ends first, as a player closing it would, while the display it draws on and the
# servers it talks to are still there; then the helpers, each whole group and one after the
# other, the display last. A second Ctrl-C must not cut this short: the helpers, in sessions of
# their own, would be left running.
cleanup() {
  trap '' INT TERM HUP
  [ -z "$client" ] || end_and_wait "$client" "$client"
  for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do end_and_wait "${helpers[i]}" -- "-${helpers[i]}"; done
}
end_and_wait() {  # pid, what to send SIGTERM to
  kill "${@:2}" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  wait "$1" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Ctrl-C at the terminal reaches the whole foreground process group: this script, the lobby and
# the client, which the lobby then ends. A helper runs in a session of its own, out of its reach,
# so that the display (Xvfb ends at SIGINT even when started with it ignored) outlives the
# client. Started in the background of this script, a helper leads no process group, so setsid
# runs it in place: $! is its process and its group.
helper() {
  setsid "$@" &
  helpers+=($!)
}

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display and says which once it takes connections: a number chosen here
  # could be another program's display.
  rm -f "$OUT/xvfb.display"
  helper Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$OUT/xvfb.display" >"$OUT/xvfb.log" 2>&1
  for _ in $(seq 200); do [ -s "$OUT/xvfb.display" ] && break; sleep 0.1; done
  [ -s "$OUT/xvfb.display" ] || { echo "demo: Xvfb did not start (log: $OUT/xvfb.log)" >&2; exit 1; }
  export DISPLAY=:$(cat "$OUT/xvfb.display")
  echo "demo: no display; running under Xvfb $DISPLAY, screenshots every 2 s in $OUT"
  helper bash -c 'n=0; while sleep 2; do n=$((n + 1)); import -window root "$1/screen-$(printf %04d $n).png" 2>/dev/null || true; done' \
    screenshots "$OUT"
fi

# The page engine's sandbox refuses to start as root; the program itself never turns it off.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# The table's page over Bird and the seat-change page come from the page server.
rm -f "$OUT/page-server.port"
helper "$ROOT/tools/page-server/page-server" --root "$ROOT/assets/web" --port-file "$OUT/page-server.port" \
  --log "$OUT/page-server.log"
for _ in $(seq 100); do [ -s "$OUT/page-server.port" ] && break; sleep 0.1; done
page="http://127.0.0.1:$(cat "$OUT/page-server.port" 2>/dev/null || echo 1)/ad.html"

if [ "$MODE" = watch ] && [ -x "$STAGE/tools/table-server" ] && [ -x "$STAGE/tools/lobby" ]; then
  # Watching player 5001 at a table the table server restores and plays out.
  TOOLS=$STAGE/tools
  source "$ROOT/tools/table-server/start.bash"
  start_table_server "$TOOLS/table-server" "$OUT/table-server.port" "$OUT/table-server.log" \
    "$ROOT/tools/table-server/scripts/watch-hand.script"
  helpers+=("$server")
  echo "demo: table server on 127.0.0.1:$port (record in $OUT/table-server.log); the lobby starts the client watching 5001"
  "$TOOLS/lobby" --no-stdin --exit-with-client --end-client-on-exit --log "$OUT/lobby.log" \
    --client "$STAGE/hovk/hovk" --server-host 127.0.0.1 --server-port "$port" --user 玩家一 --watch 5001 &
  client=$!
elif [ -x "$STAGE/tools/practice-table" ] && [ -x "$STAGE/tools/lobby" ]; then
  TOOLS=$STAGE/tools
  source "$ROOT/tools/table-server/start.bash"
  # The login answer names the page, as a server's does.
  start_table_server "$TOOLS/practice-table" "$OUT/practice-table.port" "$OUT/practice-table.log" \
    --page "$page"
  helpers+=("$server")
  echo "demo: practice table on 127.0.0.1:$port (log in $OUT/practice-table.log); the lobby starts the client"
  "$TOOLS/lobby" --no-stdin --exit-with-client --end-client-on-exit --log "$OUT/lobby.log" \
    --client "$STAGE/hovk/hovk" --server-host 127.0.0.1 --server-port "$port" --user 玩家一 &
  client=$!
else
  echo "demo: the connection is not built yet; showing the empty main window"
  "$STAGE/hovk/hovk" 'demo$demo$127.0.0.1$1$练习桌$9$$0$$$0$$$0$0$' &
  client=$!
fi

if [ -n "${DEMO_SECONDS:-}" ]; then
  sleep "$DEMO_SECONDS"
else
  wait "$client" || true
fi
