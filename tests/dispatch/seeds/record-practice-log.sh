#!/usr/bin/env bash
# Remakes practice-table.hexlog beside it, the dispatch fuzzer's seeds from a real session: the
# staged client, left alone at the practice table (seed 7, a 2 s turn time, so its own time-out
# play answers every offer), plays HANDS whole hands (default 1); the log ends as the next hand
# starts. The table changes every player's coins after each hand, so that the coin changes are
# among the seeds. Run `./run build` first; it takes a few minutes. Not run by any test.
#   tests/dispatch/seeds/record-practice-log.sh [HANDS] [STAGE FOLDER]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
HANDS=${1:-1}
STAGE=${2:-$ROOT/build/stage}
WORK=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT INT TERM

# The client writes its hand history beside itself: a copy of its own, so the staged one stays clean.
mkdir -p "$WORK/program/hovk"
cp "$STAGE/hovk/hovk" "$WORK/program/hovk/"
for beside in chat.ini hovk-webpage.so; do
  [ -e "$STAGE/hovk/$beside" ] && cp "$STAGE/hovk/$beside" "$WORK/program/hovk/"
done
ln -s "$STAGE/common" "$WORK/program/common"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$WORK
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

source "$ROOT/tools/table-server/start.bash"
start_table_server "$STAGE/tools/practice-table" "$WORK/port" "$WORK/practice.log" \
  --seed 7 --turn-seconds 2 --pace-ms 60 --coin-change 500 --hex-log "$WORK/practice.hexlog"
pids+=("$server")
"$STAGE/tools/lobby" --no-stdin --exit-with-client --end-client-on-exit --log "$WORK/lobby.log" \
  --client "$WORK/program/hovk/hovk" --server-host 127.0.0.1 --server-port "$port" --user 玩家一 \
  >"$WORK/lobby.out" 2>&1 &
pids+=($!)

# A hand takes about two minutes on the release build.
for _ in $(seq $((HANDS * 3000))); do
  grep -q "# hand $((HANDS + 1))," "$WORK/practice.log" && break
  sleep 0.1
done
if ! grep -q "# hand $((HANDS + 1))," "$WORK/practice.log"; then
  echo "record-practice-log: $HANDS hands were not played; the table's log:" >&2
  cat "$WORK/practice.log" >&2
  exit 1
fi
if grep -q REFUSED "$WORK/practice.log"; then
  echo "record-practice-log: the table refused a message; the log is not kept" >&2
  grep REFUSED "$WORK/practice.log" >&2
  exit 1
fi
kill "$server"
wait "$server" 2>/dev/null || true
cp "$WORK/practice.hexlog" "$HERE/practice-table.hexlog"
echo "record-practice-log: $(grep -c '^  ' "$HERE/practice-table.hexlog") messages in $HERE/practice-table.hexlog"
