#!/bin/sh
# Starts the app on an X display that already runs a window manager, then checks the window:
# frameless 1280x720 centred at once, maximised about 1.5 s after the first frame, minimum
# size 800x450. Screenshots go to OUT_DIR.
#   usage: window_under_xvfb.sh DISPLAY APP_BINARY [OUT_DIR]
set -eu
display="$1"
app="$2"
out="${3:-.}"
export DISPLAY="$display" QT_QPA_PLATFORM=xcb

"$app" &
app_pid=$!
trap 'kill "$app_pid" 2>/dev/null || true' EXIT

sleep 1
import -window root "$out/corvane_start.png"
start_geometry=$(xwininfo -name Corvane | grep -E 'Absolute|Width|Height')
hints=$(xprop -name Corvane _MOTIF_WM_HINTS WM_NORMAL_HINTS)
sleep 2
import -window root "$out/corvane_maximised.png"
late_geometry=$(xwininfo -name Corvane | grep -E 'Absolute|Width|Height')
state=$(xprop -name Corvane _NET_WM_STATE)

echo "at start:"; echo "$start_geometry"
echo "hints:"; echo "$hints"
echo "later:"; echo "$late_geometry"; echo "$state"

fail=0
echo "$start_geometry" | grep -q 'Width: 1280' || { echo "FAIL: start width"; fail=1; }
echo "$start_geometry" | grep -q 'Height: 720' || { echo "FAIL: start height"; fail=1; }
# Decorations field (third value) 0: no title bar, no borders.
echo "$hints" | grep -Eq '_MOTIF_WM_HINTS.* = 0x2, [0-9a-fx]+, 0x0' || { echo "FAIL: decorations"; fail=1; }
echo "$hints" | grep -q 'minimum size: 800 by 450' || { echo "FAIL: minimum size"; fail=1; }
echo "$state" | grep -q '_NET_WM_STATE_MAXIMIZED_HORZ' || { echo "FAIL: not maximised"; fail=1; }
echo "$state" | grep -q '_NET_WM_STATE_MAXIMIZED_VERT' || { echo "FAIL: not maximised"; fail=1; }
[ "$fail" = 0 ] && echo "window checks passed"
exit "$fail"
