#!/usr/bin/env bash
# Mixed load run: 1,000 honest bots (50 of them churning one of thousands of properties) while
# hostile peers try every way of exhausting the server at once: connections that never say
# hello, handshakes never finished, room-list floods that stop acknowledging, and messages of
# nearly a megabyte started and never finished. Passes when the honest clients lose no state,
# their p99 stays within one send interval + 2 ms and the server's peak memory within BUDGET_MB.
#
#   scripts/loadtest-hostile.sh [clients] [seconds] [rate]     (defaults 1000 60 20)
#   BUDGET_MB=256  HOSTILE="--silent 200 --half-open 200 --list-flooders 50 --hoarders 50"
#   BUILD_DIR=build/release
set -euo pipefail

CLIENTS=${1:-1000}
SECONDS_TO_RUN=${2:-60}
RATE=${3:-20}
BUDGET_MB=${BUDGET_MB:-256}
HOSTILE=${HOSTILE:---silent 200 --half-open 200 --list-flooders 50 --hoarders 50}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RESULT=$(mktemp)
trap 'rm -f "$RESULT"' EXIT

# Honest clients come from 40 loopback addresses (loadtest.sh), the hostile ones from 16 others.
BOT_ARGS="--churn 50 --hostile-addresses 16 $HOSTILE" \
  RESULT_FILE="$RESULT" "$ROOT/scripts/loadtest.sh" "$CLIENTS" "$SECONDS_TO_RUN" "$RATE" || true

python3 - "$RESULT" "$RATE" "$BUDGET_MB" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
rate, budget = float(sys.argv[2]), float(sys.argv[3])
bot = r["bot"]
limit = 1000.0 / rate + 2.0
checks = [
    ("honest clients in rooms", bot["inRooms"] == bot["clients"], f'{bot["inRooms"]}/{bot["clients"]}'),
    ("honest states lost", bot["statesLost"] == 0, str(bot["statesLost"])),
    ("honest clients dropped", bot["unexpectedDisconnects"] == 0 and bot["connectFailures"] == 0,
     f'{bot["unexpectedDisconnects"]} dropped, {bot["connectFailures"]} failed to connect'),
    (f"p99 within {limit:.0f} ms", bot["latencyP99Ms"] <= limit, f'{bot["latencyP99Ms"]:.1f} ms'),
    (f"peak memory within {budget:.0f} MB", r["peakMB"] <= budget, f'{r["peakMB"]:.1f} MB (at the end {r["rssMB"]:.1f} MB)'),
]
print("== mixed run")
ok = True
for name, passed, figure in checks:
    print(f'{"ok  " if passed else "FAIL"} {name}: {figure}')
    ok = ok and passed
sys.exit(0 if ok else 1)
PY
