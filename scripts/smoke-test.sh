#!/usr/bin/env bash
# Runs the real game the way a player starts it (under Xvfb when there is no display), saves
# frame 120 and checks that the picture shows the menu. Usage: scripts/smoke-test.sh [preset]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target vorn test_desktop
exec "build/$preset/tests/desktop/test_desktop" --gtest_filter='SmokeTest.*'
