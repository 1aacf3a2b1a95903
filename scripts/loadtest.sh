#!/usr/bin/env bash
# Load run: one vorn-server on loopback, vorn-bot with many clients in rooms of five.
# Reports the server's CPU seconds per second and memory over the measured time, and the bot's
# latency percentiles, losses and downstream bytes per client.
#
#   scripts/loadtest.sh [clients] [seconds] [rate]      (defaults 1000 60 20)
#   BUILD_DIR=build/release  where vorn-server and vorn-bot are (a release build)
#   SERVER, BOT              the executables themselves (default: those of BUILD_DIR)
#   SERVER_ARGS, BOT_ARGS    extra options for vorn-server and vorn-bot (see scripts/loadtest-hostile.sh)
set -euo pipefail

CLIENTS=${1:-1000}
SECONDS_TO_RUN=${2:-60}
RATE=${3:-20}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build/release}
SERVER=${SERVER:-$BUILD_DIR/server/vorn-server}
BOT=${BOT:-$BUILD_DIR/tools/vorn-bot}
for exe in "$SERVER" "$BOT"; do
  [[ -x $exe ]] || { echo "missing $exe (build the release preset first)" >&2; exit 2; }
done

WORK=$(mktemp -d)
SERVER_PID=""
cleanup() {
  if [[ -n $SERVER_PID ]] && kill -0 "$SERVER_PID" 2>/dev/null; then kill -TERM "$SERVER_PID"; wait "$SERVER_PID" || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# Loopback only, on a port the kernel picks.
# shellcheck disable=SC2086
"$SERVER" --bind 127.0.0.1 --port 0 --summary-seconds 5 ${SERVER_ARGS:-} >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
PORT=""
for _ in $(seq 100); do
  PORT=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$WORK/server.log" | head -1)
  [[ -n $PORT ]] && break
  sleep 0.05
done
[[ -n $PORT ]] || { echo "server did not start"; cat "$WORK/server.log"; exit 1; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$SERVER_PID/stat"; }
now_s() { date +%s.%N; }

# The clients come from 40 loopback addresses, 25 each at 1,000 clients: the server caps
# connections per address.
# shellcheck disable=SC2086
"$BOT" --server "127.0.0.1:$PORT" --clients "$CLIENTS" --seconds "$SECONDS_TO_RUN" --rate "$RATE" \
  --source-addresses 40 --report "$WORK/report.json" ${BOT_ARGS:-} >"$WORK/bot.out" 2>"$WORK/bot.err" &
BOT_PID=$!
until grep -q "measuring for" "$WORK/bot.err" 2>/dev/null; do
  kill -0 "$BOT_PID" 2>/dev/null || break
  sleep 0.05
done
sleep 0.5  # the bot settles half a second before it measures
T0=$(now_s); C0=$(cpu_ticks)
BOT_RC=0
# Sample the server at the end of the measured time, before the bot's clients leave.
sleep "$SECONDS_TO_RUN"
T1=$(now_s); C1=$(cpu_ticks)
RSS_KB=$(awk '/VmRSS/ {print $2}' "/proc/$SERVER_PID/status")
HWM_KB=$(awk '/VmHWM/ {print $2}' "/proc/$SERVER_PID/status")
wait "$BOT_PID" || BOT_RC=$?
TCK=$(getconf CLK_TCK)

echo "== vorn-bot ($CLIENTS clients, $SECONDS_TO_RUN s, $RATE Hz; exit $BOT_RC)"
cat "$WORK/bot.out"
echo "== vorn-server"
awk -v c0="$C0" -v c1="$C1" -v t0="$T0" -v t1="$T1" -v tck="$TCK" -v rss="$RSS_KB" -v hwm="$HWM_KB" \
  'BEGIN { printf "cpu %.3f s per second over %.1f s; rss %.1f MB (peak %.1f MB)\n", (c1 - c0) / tck / (t1 - t0), t1 - t0, rss / 1024, hwm / 1024 }'
grep "Summary" "$WORK/server.log" | tail -3
grep -E "Dropping|error" "$WORK/server.log" | head -5 || true
echo "drops by reason:"
sed -n 's/.*Dropping player .* from [0-9.]*:[0-9]*: \(.*\)/\1/p' "$WORK/server.log" | sed 's/[0-9][0-9.]*/N/g' | sort | uniq -c | sort -rn | head -12 || true
if [[ -n ${RESULT_FILE:-} ]]; then
  echo "{\"rssMB\": $(awk -v k="$RSS_KB" 'BEGIN {print k / 1024}'), \"peakMB\": $(awk -v k="$HWM_KB" 'BEGIN {print k / 1024}'), \"bot\": $(cat "$WORK/report.json")}" >"$RESULT_FILE"
fi
echo "== report"
cat "$WORK/report.json"
exit "$BOT_RC"
