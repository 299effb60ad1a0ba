#!/usr/bin/env bash
# The client against the floor program, side by side in one run, as one table of figures and
# ratios (client / floor). Instruction counts come from callgrind (they repeat to a fraction of
# a percent); the idle figures come from both programs running at the same time over the same
# window, the client at the practice table with its walls built.
#   measure.sh BUILD-FOLDER     (the bench build: BUILD/stage and BUILD/bench)
#   ROUNDS=N                    interleaved callgrind rounds per figure (median; default 3)
#   IDLE_SECONDS=N              the idle window (default 20)
set -euo pipefail
BUILD=${1:?usage: measure.sh BUILD-FOLDER}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${ROUNDS:-3}
IDLE_SECONDS=${IDLE_SECONDS:-20}
CLIENT=$BUILD/stage/hovk/hovk
FLOOR=$BUILD/bench/hovk_floor
TABLE_REPAINT=$BUILD/bench/table_repaint
SERVER=$BUILD/stage/tools/table-server

WORK=$(mktemp -d)
chmod 700 "$WORK"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# The client sees what the end-to-end tests give it: its own per-user directory, the off-screen
# view, a working (dummy) sound device, and the full 1024 x 768 layout.
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy HOVK_SCREEN=1024x768 XDG_RUNTIME_DIR=$WORK
# The fifteen fields of a direct login; nobody listens on port 9, and the start-up measure
# ends at the first flush, long before the connection could fail.
LINE_NOWHERE='Lee$x$127.0.0.1$9$Room$0$$0$$$0$$$0$0$'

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
for _ in $(seq "$ROUNDS"); do
  HOVK_EXIT_AFTER_FIRST_FLUSH=1 instructions -- "$CLIENT" "$LINE_NOWHERE" >>"$WORK/flush.client"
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
flush_client=$(median <"$WORK/flush.client")
flush_floor=$(median <"$WORK/flush.floor")
repaint_client=$(median <"$WORK/repaint.client")
repaint_floor=$(median <"$WORK/repaint.floor")

echo "==> idle: the client at the practice table and the idle floor, side by side for ${IDLE_SECONDS} s" >&2
source "$ROOT/tools/table-server/start.bash"
start_table_server "$SERVER" "$WORK/server.port" "$WORK/server.log" \
  --set USER=Lee "$ROOT/tools/table-server/scripts/demo-login.script"
pids+=("$server")
HOVK_PAINT_LOG=$WORK/paints.log "$CLIENT" "Lee\$x\$127.0.0.1\$$port\$Room\$0\$\$0\$\$\$0\$\$\$0\$0\$" >/dev/null 2>&1 &
client=$!
pids+=("$client")
"$FLOOR" idle >/dev/null 2>&1 &
floor=$!
pids+=("$floor")
# The script seats the robots, starts the game and builds the walls within a few seconds.
sleep 8
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hwm_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# Paints by Qt's native widgets (a focused text box's caret blinks whatever the model does),
# and by the view's own surfaces for anything else: a native widget that is not opaque has the
# surface below it paint the same place at the same moment first.
paints() {
  [ -f "$WORK/paints.log" ] || { echo 0; return; }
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
    }' "$WORK/paints.log"
}
for p in "$client" "$floor"; do
  kill -0 "$p" 2>/dev/null || { echo "measure: a program ended before the idle window (see $WORK)" >&2; exit 1; }
done
# The client's threads: the user interface's is the process's own id; the others are the sound
# library's mixing and device threads and Qt's helpers.
thread_ticks() { for t in /proc/$1/task/*; do [ "$(basename "$t")" = "$1" ] || awk '{ print $14 + $15 }' "$t/stat"; done | awk '{ s += $1 } END { print s + 0 }'; }
c0=$(ticks "$client"); f0=$(ticks "$floor"); p0=$(paints model); n0=$(paints native); t0=$(thread_ticks "$client")
sleep "$IDLE_SECONDS"
c1=$(ticks "$client"); f1=$(ticks "$floor"); p1=$(paints model); n1=$(paints native); t1=$(thread_ticks "$client")
rss_client=$(hwm_kib "$client"); rss_floor=$(hwm_kib "$floor")
# What the sound library and the codecs it loads keep resident in the client: the floor has no
# sound at all.
sound_kib=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { lib = $6 } /^Rss:/ && lib ~ /(SDL|pulse|asound|mixer|FLAC|opus|vorbis|ogg|sndfile|mpg123|fluidsynth|modplug|xmp|instpatch|wavpack|jack|pipewire)/ { s += $2 } END { print s + 0 }' "/proc/$client/smaps" 2>/dev/null || echo 0)
hz=$(getconf CLK_TCK)
cpu_client=$(awk -v t=$((c1 - c0)) -v hz="$hz" -v s="$IDLE_SECONDS" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
cpu_floor=$(awk -v t=$((f1 - f0)) -v hz="$hz" -v s="$IDLE_SECONDS" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
repaints=$((p1 - p0))
native_paints=$((n1 - n0))
cpu_client_threads=$(awk -v t=$((t1 - t0)) -v hz="$hz" -v s="$IDLE_SECONDS" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
cpu_client_ui=$(awk -v a="$cpu_client" -v b="$cpu_client_threads" 'BEGIN { printf "%.2f", a - b }')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r != "n/a" && r <= g) ? "met" : "NOT met" }'; }
mega() { awk -v n="$1" 'BEGIN { printf "%.1f M", n / 1e6 }'; }

r_flush=$(ratio "$flush_client" "$flush_floor")
r_repaint=$(ratio "$repaint_client" "$repaint_floor")
r_cpu=$(ratio "$cpu_client" "$cpu_floor")
r_rss=$(ratio "$rss_client" "$rss_floor")
r_cpu_ui=$(ratio "$cpu_client_ui" "$cpu_floor")
r_rss_silent=$(ratio "$((rss_client - sound_kib))" "$rss_floor")
printf '\n| %-58s | %12s | %12s | %7s | %-6s | %-8s |\n' figure client floor ratio goal verdict
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..60})" "--------------" "--------------" "---------" "--------" "----------"
printf '| %-58s | %12s | %12s | %7s | %-6s | %-8s |\n' \
  "instructions to the first whole-window flush" "$(mega "$flush_client")" "$(mega "$flush_floor")" "$r_flush" "<= 1.5" "$(verdict "$r_flush" 1.5)" \
  "instructions per full repaint of the table" "$(mega "$repaint_client")" "$(mega "$repaint_floor")" "$r_repaint" "<= 2" "$(verdict "$r_repaint" 2)" \
  "paints of the idle table over ${IDLE_SECONDS} s (walls built)" "$repaints" "-" "-" "0" "$( [ "$repaints" -eq 0 ] && echo met || echo 'NOT met')" \
  "  and of Qt's native widgets (the chat line's caret)" "$native_paints" "-" "-" "-" "-" \
  "idle CPU, % of a core (floor: a 50 ms timer)" "$cpu_client" "$cpu_floor" "$r_cpu" "<= 1.5" "$(verdict "$r_cpu" 1.5)" \
  "  the user-interface thread alone" "$cpu_client_ui" "$cpu_floor" "$r_cpu_ui" "<= 1.5" "$(verdict "$r_cpu_ui" 1.5)" \
  "peak RSS at the table, MiB" "$((rss_client / 1024))" "$((rss_floor / 1024))" "$r_rss" "<= 1.3" "$(verdict "$r_rss" 1.3)" \
  "  less the sound library's resident code" "$(((rss_client - sound_kib) / 1024))" "$((rss_floor / 1024))" "$r_rss_silent" "<= 1.3" "$(verdict "$r_rss_silent" 1.3)"
echo
echo "(of the client's idle CPU, ${cpu_client_threads} % is spent outside the user-interface thread: the sound library mixing the looped music, and Qt's helper threads; the floor plays no sound)"
echo "(the sound library and its codecs keep $((sound_kib / 1024)) MiB of the client's RSS resident; the floor loads none of them)"
echo "(idle CPU from /proc over the same ${IDLE_SECONDS} s for both; CPU ticks are ${hz} per second, so a figure under $(awk -v hz="$hz" -v s="$IDLE_SECONDS" 'BEGIN { printf "%.2f", 100 / hz / s }') % is below resolution)"
