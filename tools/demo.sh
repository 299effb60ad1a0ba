#!/usr/bin/env bash
# The demo: the client at the practice table, against three robots, hand after hand. With no
# display it runs under Xvfb and saves a screenshot of the screen every two seconds into
# build/demo/. DEMO_SECONDS=N stops it after N s.
set -euo pipefail
BUILD=${1:?usage: demo.sh BUILD-FOLDER [watch]}
MODE=${2:-play}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
STAGE=$BUILD/stage
OUT=$BUILD/demo
mkdir -p "$OUT"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  echo "demo: no display; running under Xvfb $DISPLAY, screenshots every 2 s in $OUT"
  ( n=0; while sleep 2; do n=$((n + 1)); import -window root "$OUT/screen-$(printf %04d $n).png" 2>/dev/null || true; done ) &
  pids+=($!)
fi

if [ "$MODE" = watch ] && [ -x "$STAGE/tools/table-server" ] && [ -x "$STAGE/tools/lobby" ]; then
  # Watching player 5001 at a table the table server restores and plays out.
  TOOLS=$STAGE/tools
  source "$ROOT/tools/table-server/start.bash"
  start_table_server "$TOOLS/table-server" "$OUT/table-server.port" "$OUT/table-server.log" \
    "$ROOT/tools/table-server/scripts/watch-hand.script"
  pids+=("$server")
  echo "demo: table server on 127.0.0.1:$port (record in $OUT/table-server.log); the lobby starts the client watching 5001"
  "$TOOLS/lobby" --no-stdin --exit-with-client --end-client-on-exit --log "$OUT/lobby.log" \
    --client "$STAGE/hovk/hovk" --server-host 127.0.0.1 --server-port "$port" --user 玩家一 --watch 5001 &
  pids+=($!)
  client=$!
elif [ -x "$STAGE/tools/practice-table" ] && [ -x "$STAGE/tools/lobby" ]; then
  TOOLS=$STAGE/tools
  source "$ROOT/tools/table-server/start.bash"
  start_table_server "$TOOLS/practice-table" "$OUT/practice-table.port" "$OUT/practice-table.log"
  pids+=("$server")
  echo "demo: practice table on 127.0.0.1:$port (log in $OUT/practice-table.log); the lobby starts the client"
  "$TOOLS/lobby" --no-stdin --exit-with-client --end-client-on-exit --log "$OUT/lobby.log" \
    --client "$STAGE/hovk/hovk" --server-host 127.0.0.1 --server-port "$port" --user 玩家一 &
  pids+=($!)
  client=$!
else
  echo "demo: the connection is not built yet; showing the empty main window"
  "$STAGE/hovk/hovk" 'demo$demo$127.0.0.1$1$练习桌$9$$0$$$0$$$0$0$' &
  pids+=($!)
  client=$!
fi

if [ -n "${DEMO_SECONDS:-}" ]; then
  sleep "$DEMO_SECONDS"
else
  wait "$client" || true
fi
