#!/usr/bin/env bash
# The client against the floor program, side by side in one run, as one table of figures and
# ratios (client / floor). Instruction counts come from callgrind (they repeat to a fraction of
# a percent); the idle figures come from both programs running at the same time over the same
# window on an X display of the bench's own (Xvfb, 1280 x 1024), as players run the client: the
# lobby stand-in starts it against the table server's demo login (no web page), and the floor
# loops the client's music through the same sound library. A second client, at a table whose
# login names a page, shows what a page costs.
#   measure.sh BUILD-FOLDER     (the bench build: BUILD/stage and BUILD/bench)
#   ROUNDS=N                    interleaved callgrind rounds per figure (median; default 3)
#   IDLE_SECONDS=N              the idle window (default 20)
set -eEuo pipefail
BUILD=${1:?usage: measure.sh BUILD-FOLDER}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${ROUNDS:-3}
IDLE_SECONDS=${IDLE_SECONDS:-20}
CLIENT=$BUILD/stage/hovk/hovk
FLOOR=$BUILD/bench/hovk_floor
TABLE_REPAINT=$BUILD/bench/table_repaint
SERVER=$BUILD/stage/tools/table-server
LOBBY=$BUILD/stage/tools/lobby
MUSIC=$BUILD/stage/common/music/majiang.wav

WORK=$(mktemp -d)
chmod 700 "$WORK"
pids=()
# A failure says what failed and where, once (the shells a command runs in are left one after
# another), and keeps the programs' logs and outputs.
failed() {  # line, command, status
  [ -e "$WORK/failed" ] && return
  echo "measure: line $1: \"$2\" failed (status $3)" | tee "$WORK/failed" >&2
}
trap 'failed "$LINENO" "$BASH_COMMAND" "$?"' ERR
cleanup() {
  local status=$?
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  if [ "$status" -eq 0 ]; then
    rm -rf "$WORK"
  else
    echo "measure: failed (status $status); the logs and outputs of the programs it ran are in $WORK" >&2
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The client sees what the end-to-end tests give it: its own per-user directory, a working
# (dummy) sound device, and the full 1024 x 768 layout; the view is off screen unless a figure
# says it is on the X display.
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy HOVK_SCREEN=1024x768 XDG_RUNTIME_DIR=$WORK
# The page engine's sandbox refuses to start as root; the program itself never turns it off.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# The X display: Xvfb picks a free one and says which once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "measure: Xvfb did not start: $(cat "$WORK/xvfb.log")" >&2; exit 1; }
X_DISPLAY=:$(cat "$WORK/display")
# The fifteen fields of a direct login, to a table that never answers: the start-up measure
# ends at the first flush, before anything comes from the table. (On the X display the first
# flush waits on the display server; a refused connection would end the program first.)
source "$ROOT/tools/table-server/start.bash"
start_table_server "$SERVER" "$WORK/silent.port" "$WORK/silent.record" "$ROOT/bench/silent-table.script"
pids+=("$server")
LINE_SILENT="Lee\$x\$127.0.0.1\$$port\$Room\$0\$\$0\$\$\$0\$\$\$0\$0\$"

# Instructions of a command under callgrind; extra valgrind options before "--".
instructions() {
  local opts=()
  while [ "$1" != "--" ]; do opts+=("$1"); shift; done
  shift
  valgrind --tool=callgrind "${opts[@]}" --callgrind-out-file="$WORK/cg.out" "$@" 2>&1 >/dev/null |
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
  rm -f "$WORK"/cg.out*
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "==> instructions to the first whole-window flush and per full repaint ($ROUNDS interleaved rounds)" >&2
: >"$WORK/flush.client"; : >"$WORK/flush.floor"; : >"$WORK/repaint.client"; : >"$WORK/repaint.floor"
: >"$WORK/xflush.client"; : >"$WORK/xflush.floor"
for _ in $(seq "$ROUNDS"); do
  HOVK_EXIT_AFTER_FIRST_FLUSH=1 QT_QPA_PLATFORM=xcb DISPLAY=$X_DISPLAY instructions -- "$CLIENT" "$LINE_SILENT" \
    >>"$WORK/xflush.client"
  QT_QPA_PLATFORM=xcb DISPLAY=$X_DISPLAY instructions -- "$FLOOR" first-flush >>"$WORK/xflush.floor"
  HOVK_EXIT_AFTER_FIRST_FLUSH=1 instructions -- "$CLIENT" "$LINE_SILENT" >>"$WORK/flush.client"
  instructions -- "$FLOOR" first-flush >>"$WORK/flush.floor"
  # One full repaint: eleven repaints less one, so that the first paint of a picture at a new
  # size (prepared once and kept) is not counted as what every repaint costs.
  toggle=(--collect-atstart=no "--toggle-collect=*RepaintWhole*")
  c1=$(instructions "${toggle[@]}" -- "$TABLE_REPAINT" 1)
  c11=$(instructions "${toggle[@]}" -- "$TABLE_REPAINT" 11)
  f1=$(instructions "${toggle[@]}" -- "$FLOOR" repaint 1)
  f11=$(instructions "${toggle[@]}" -- "$FLOOR" repaint 11)
  echo $(((c11 - c1) / 10)) >>"$WORK/repaint.client"
  echo $(((f11 - f1) / 10)) >>"$WORK/repaint.floor"
done
xflush_client=$(median <"$WORK/xflush.client")
xflush_floor=$(median <"$WORK/xflush.floor")
flush_client=$(median <"$WORK/flush.client")
flush_floor=$(median <"$WORK/flush.floor")
repaint_client=$(median <"$WORK/repaint.client")
repaint_floor=$(median <"$WORK/repaint.floor")

echo "==> idle on the X display: the client at the demo table and the floor, and a client whose table shows a page, side by side for ${IDLE_SECONDS} s" >&2
# The lobby stand-in starts the client against a table server as the lobby would, on the X
# display; its log names the client's process. Each client has a per-user directory of its own.
start_client() {  # name, table-server options...
  local name=$1
  shift
  start_table_server "$SERVER" "$WORK/$name.port" "$WORK/$name.record" --set USER=Lee "$@" \
    "$ROOT/tools/table-server/scripts/demo-login.script"
  pids+=("$server")
  mkdir -m 700 "$WORK/$name"
  XDG_RUNTIME_DIR=$WORK/$name QT_QPA_PLATFORM=xcb DISPLAY=$X_DISPLAY HOVK_PAINT_LOG=$WORK/$name.paints \
    "$LOBBY" --no-stdin --end-client-on-exit --log "$WORK/$name.lobby" --client "$CLIENT" \
    --server-host 127.0.0.1 --server-port "$port" --user Lee >/dev/null 2>"$WORK/$name.err" &
  pids+=($!)
  local pid=""
  for _ in $(seq 300); do
    # The lobby writes its log once it has started.
    [ -f "$WORK/$name.lobby" ] && pid=$(sed -n 's/^[0-9.]* client started, pid \([0-9]*\):.*/\1/p' "$WORK/$name.lobby")
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "measure: the lobby did not start the $name client" >&2; exit 1; }
  pids+=("$pid")
  eval "$name=$pid"
}
"$ROOT/tools/page-server/page-server" --root "$ROOT/assets/web" --port-file "$WORK/pages.port" \
  --log "$WORK/pages.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$WORK/pages.port" ] && break; sleep 0.1; done
start_client client
start_client paged --set "PAGE=http://127.0.0.1:$(cat "$WORK/pages.port")/ad.html"
QT_QPA_PLATFORM=xcb DISPLAY=$X_DISPLAY "$FLOOR" idle "$MUSIC" >/dev/null 2>"$WORK/floor.err" &
floor=$!
pids+=("$floor")
# The script seats the robots, starts the game and builds the walls within a few seconds; the
# page engine starts at the page's first request and shows it soon after.
for _ in $(seq 600); do grep -q "GET /ad.html 200" "$WORK/pages.log" 2>/dev/null && break; sleep 0.1; done
sleep 8
# What /proc says. The three programs measured run through the whole window (`running` checks
# it), and a process's own ticks count every thread it had, those that have ended too. The
# ticks of a stat file are its fields 14 and 15, counted from the blank after the name in
# parentheses, which may hold blanks itself.
ticks_of() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1"; }
ticks() { ticks_of "/proc/$1/stat"; }
hwm_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
threads() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }
# The processes a client started (the page engine's), all the way down.
descendants() {
  ps -e -o pid= -o ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END { for (p in parent) { q = parent[p]; while (q > 1) { if (q == root) { print p; break } q = parent[q] } } }'
}
# The page engine's processes come and go, and one may end between being listed and being
# read: what it holds then counts as nothing.
# Proportional set size, KiB: a page shared by several processes counted as its share in each.
pss_kib() { for p in "$@"; do cat "/proc/$p/smaps_rollup" 2>/dev/null || true; done | awk '/^Pss:/ { s += $2 } END { print s + 0 }'; }
# A client's ticks and those of the processes under it, with those of its processes that have
# ended (their parent took them: fields 16 and 17), so one that ends within the window still
# counts what it spent there.
tree_ticks() {
  for p in "$1" $(descendants "$1"); do cat "/proc/$p/stat" 2>/dev/null || true; done |
    awk '{ sub(/^.*\) /, ""); s += $12 + $13 + $14 + $15 } END { print s + 0 }'
}
# Mesa's GL and its rasteriser, which a shared OpenGL context would load (the GL dispatch
# libraries Qt links against are no driver, and are left out).
gl_libraries() {
  awk '$6 ~ /(libGLX_mesa|libGL\.so|libEGL_mesa|_dri\.so|libgallium|libLLVM|libglapi)/ { n = split($6, part, "/"); print part[n] }' \
    "/proc/$1/maps" | sort -u | tr '\n' ' '
}
# Paints by Qt's native widgets (a focused text box's caret blinks whatever the model does),
# and by the view's own surfaces for anything else: a native widget that is not opaque has the
# surface below it paint the same place at the same moment first.
paints() {
  [ -f "$WORK/client.paints" ] || { echo 0; return; }
  awk -v who="$1" '
    { ms[NR] = $1; kind[NR] = $2; rect[NR] = $3 " " $4 " " $5 " " $6 }
    END {
      n = 0
      for (i = 1; i <= NR; i++) {
        if (kind[i] != who) continue
        under_native = 0
        if (who == "model")
          for (j = i - 3; j <= i + 3; j++)
            if (j >= 1 && j <= NR && kind[j] == "native" && rect[j] == rect[i] && ms[j] - ms[i] <= 5 && ms[i] - ms[j] <= 5) under_native = 1
        if (!under_native) n++
      }
      print n
    }' "$WORK/client.paints"
}
# Each of the three programs measured is running: one that ended says so, and its log.
running() {  # before, during
  local name
  for name in client paged floor; do
    kill -0 "${!name}" 2>/dev/null && continue
    echo "measure: the $name program (process ${!name}) ended $1 the idle window; its standard error: $WORK/$name.err" >&2
    exit 1
  done
}
running before
# A program's threads other than the user interface's, which is the process's own id: the
# sound library's mixing and device threads and Qt's helpers. The process's times less that
# thread's, so that a thread that ended within the window still counts.
thread_ticks() { echo $(($(ticks "$1") - $(ticks_of "/proc/$1/task/$1/stat"))); }
c0=$(ticks "$client"); f0=$(ticks "$floor"); p0=$(paints model); n0=$(paints native)
t0=$(thread_ticks "$client"); u0=$(thread_ticks "$floor"); g0=$(tree_ticks "$paged")
sleep "$IDLE_SECONDS"
running during
c1=$(ticks "$client"); f1=$(ticks "$floor"); p1=$(paints model); n1=$(paints native)
t1=$(thread_ticks "$client"); u1=$(thread_ticks "$floor"); g1=$(tree_ticks "$paged")
rss_client=$(hwm_kib "$client"); rss_floor=$(hwm_kib "$floor"); rss_paged=$(hwm_kib "$paged")
threads_client=$(threads "$client"); threads_floor=$(threads "$floor"); threads_paged=$(threads "$paged")
gl_client=$(gl_libraries "$client"); gl_paged=$(gl_libraries "$paged")
engine=$(descendants "$paged" | tr '\n' ' ')
engine_count=$(echo $engine | wc -w)
pss_engine=$(pss_kib $engine)
hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v hz="$hz" -v s="$IDLE_SECONDS" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }
cpu_client=$(percent $((c1 - c0)))
cpu_floor=$(percent $((f1 - f0)))
cpu_paged=$(percent $((g1 - g0)))
repaints=$((p1 - p0))
native_paints=$((n1 - n0))
cpu_client_threads=$(percent $((t1 - t0)))
cpu_floor_threads=$(percent $((u1 - u0)))
cpu_client_ui=$(awk -v a="$cpu_client" -v b="$cpu_client_threads" 'BEGIN { printf "%.2f", a - b }')
cpu_floor_ui=$(awk -v a="$cpu_floor" -v b="$cpu_floor_threads" 'BEGIN { printf "%.2f", a - b }')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r != "n/a" && r <= g) ? "met" : "NOT met" }'; }
mega() { awk -v n="$1" 'BEGIN { printf "%.1f M", n / 1e6 }'; }

r_xflush=$(ratio "$xflush_client" "$xflush_floor")
r_flush=$(ratio "$flush_client" "$flush_floor")
r_repaint=$(ratio "$repaint_client" "$repaint_floor")
r_cpu=$(ratio "$cpu_client" "$cpu_floor")
r_rss=$(ratio "$rss_client" "$rss_floor")
r_cpu_ui=$(ratio "$cpu_client_ui" "$cpu_floor_ui")
printf '\n| %-58s | %12s | %12s | %7s | %-6s | %-8s |\n' figure client floor ratio goal verdict
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..60})" "--------------" "--------------" "---------" "--------" "----------"
printf '| %-58s | %12s | %12s | %7s | %-6s | %-8s |\n' \
  "instructions to the first whole-window flush, X display" "$(mega "$xflush_client")" "$(mega "$xflush_floor")" "$r_xflush" "<= 1.5" "$(verdict "$r_xflush" 1.5)" \
  "  and off screen" "$(mega "$flush_client")" "$(mega "$flush_floor")" "$r_flush" "<= 1.5" "$(verdict "$r_flush" 1.5)" \
  "instructions per full repaint of the table" "$(mega "$repaint_client")" "$(mega "$repaint_floor")" "$r_repaint" "<= 2" "$(verdict "$r_repaint" 2)" \
  "paints of the idle table over ${IDLE_SECONDS} s (walls built)" "$repaints" "-" "-" "0" "$( [ "$repaints" -eq 0 ] && echo met || echo 'NOT met')" \
  "  and of Qt's native widgets (the chat line's caret)" "$native_paints" "-" "-" "-" "-" \
  "idle CPU, % of a core (floor: a 50 ms timer, the music)" "$cpu_client" "$cpu_floor" "$r_cpu" "<= 1.5" "$(verdict "$r_cpu" 1.5)" \
  "  the user-interface thread alone" "$cpu_client_ui" "$cpu_floor_ui" "$r_cpu_ui" "<= 1.5" "$(verdict "$r_cpu_ui" 1.5)" \
  "peak RSS at the table, MiB" "$((rss_client / 1024))" "$((rss_floor / 1024))" "$r_rss" "<= 1.3" "$(verdict "$r_rss" 1.3)" \
  "threads at the table" "$threads_client" "$threads_floor" "-" "<= 12" "$( [ "$threads_client" -le 12 ] && echo met || echo 'NOT met')" \
  "Mesa GL libraries mapped at the table" "${gl_client:-none}" "-" "-" "none" "$( [ -z "$gl_client" ] && echo met || echo 'NOT met')"
echo
echo "A table whose login names a page, once the page shows (the same ${IDLE_SECONDS} s):"
echo "  the client: peak RSS $((rss_paged / 1024)) MiB, ${threads_paged} threads, Mesa GL libraries: ${gl_paged:-none}"
echo "  its ${engine_count} page-engine processes besides: PSS $((pss_engine / 1024)) MiB together; idle CPU of the client and them: ${cpu_paged} % of a core"
echo
echo "(of the idle CPU, ${cpu_client_threads} % (client) and ${cpu_floor_threads} % (floor) is spent outside the user-interface thread: the sound library mixing, and Qt's helper threads)"
echo "(idle CPU from /proc over the same ${IDLE_SECONDS} s for all; CPU ticks are ${hz} per second, so a figure under $(awk -v hz="$hz" -v s="$IDLE_SECONDS" 'BEGIN { printf "%.2f", 100 / hz / s }') % is below resolution)"
