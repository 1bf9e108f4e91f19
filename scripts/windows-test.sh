#!/usr/bin/env bash
# The Windows zip under Wine, held to the native programs' output
# (tests/windows/wine_test.py says what is checked).
#
#   windows-test.sh WINDOWS_BUILD NATIVE_BUILD
#
# The native build must hold intro-capture and tests/e2e/close_window.
set -euo pipefail
windows=${1:-build-windows}
native=${2:-build}
zip="$windows/krandolite-intro-windows-x64.zip"
for need in "$zip" "$native/intro-capture" "$native/tests/e2e/close_window"; do
  [[ -e "$need" ]] || { echo "windows-test: $need is missing (make windows-test builds it)" >&2; exit 1; }
done
for tool in wine wineboot wineserver Xvfb xdotool xwininfo import x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || { echo "windows-test: $tool is missing (scripts/windows-deps.sh test)" >&2; exit 1; }
done
exec python3 "$(dirname "$0")/../tests/windows/wine_test.py" "$zip" "$native"
