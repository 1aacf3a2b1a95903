#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the project's .clang-format (CI runs it before the
# build). With --fix it formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
[ "${1:-}" = "--fix" ] && fix=1
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "clang-format is not installed (Debian package clang-format-14)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "$fix" -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$formatter" -i
  exit 0
fi
# One run per file in parallel; --Werror makes any difference a failure and names the file.
if ! printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -n 20 "$formatter" --dry-run --Werror 2>/tmp/vorn-format.$$; then
  grep -oE '^[^ :]+\.(cpp|h):[0-9]+:[0-9]+: (error|warning)' /tmp/vorn-format.$$ | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  rm -f /tmp/vorn-format.$$
  echo "These files differ from .clang-format (run scripts/format-check.sh --fix)" >&2
  exit 1
fi
rm -f /tmp/vorn-format.$$
echo "Formatting: ${#files[@]} files match .clang-format"
