#!/usr/bin/env bash
# End-to-end: korvi_designer on its own X display.
#   run_runner.sh BIN_DIR MODULE [editor]
# BIN_DIR holds korvi_designer with the engine and plug-ins; MODULE is the UI
# module to run as data/app.so (the editor or a test module). The program runs
# from a copy of BIN_DIR, started from another working directory.
# Exits 77 (skipped) when Xvfb, xdotool or python3 are missing.
set -uo pipefail

bin_dir=$1
module=$2
kind=${3:-}  # "editor": also the editor's own closing checks
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
runner_pid=
cleanup() {
  [ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/stderr" ] && sed 's/^/  runner: /' "$work/stderr"
  exit 1
}

# A display of our own; -displayfd picks a free number without races.
Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

app="$work/app"
mkdir -p "$app/data"
cp "$bin_dir"/korvi_designer "$bin_dir"/*.so "$app/"
[ -d "$bin_dir/data" ] && cp -r "$bin_dir/data/." "$app/data/"
cp "$module" "$app/data/app.so"

# Waits up to $2 seconds for process $1; sets code to its exit code (124: still running).
wait_exit() {
  local pid=$1 seconds=$2
  code=124
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      code=$?
      runner_pid=
      return
    fi
    sleep 0.1
  done
}

# 1. Starts hidden, shows its window after the first frame, ends with 0 when closed.
(cd / && exec "$app/korvi_designer" erstes "zweites Argument") 2>"$work/stderr" &
runner_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^korvi_designer$' | head -1)
[ -n "$window" ] || fail "no visible window titled korvi_designer"
[ "$(xdotool getwindowname "$window")" = korvi_designer ] || fail "wrong title"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y" = "10,10" ] || fail "window at $X,$Y instead of 10,10"
[ "${WIDTH}x$HEIGHT" = "1280x720" ] || fail "window of ${WIDTH}x$HEIGHT instead of 1280x720"
python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
wait_exit "$runner_pid" 10
[ "$code" = 0 ] || fail "exit code $code after closing the window, expected 0"
echo "ok: window shown at 10,10 with 1280x720, exit code 0 after closing"

# 2. Qt's own options change nothing: title, place, size and layout direction stay.
(cd / && exec "$app/korvi_designer" -reverse -qwindowtitle Fremd -qwindowgeometry 500x400+300+200) \
  2>"$work/stderr" &
runner_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^korvi_designer$' | head -1)
[ -n "$window" ] || fail "with Qt's options: no visible window titled korvi_designer"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y ${WIDTH}x$HEIGHT" = "10,10 1280x720" ] ||
  fail "with Qt's options: window at $X,$Y with ${WIDTH}x$HEIGHT"
python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
wait_exit "$runner_pid" 10
[ "$code" = 0 ] || fail "exit code $code with Qt's options, expected 0"
grep -q "right-to-left" "$work/stderr" && fail "-reverse mirrored the layout"
echo "ok: -reverse, -qwindowtitle and -qwindowgeometry change nothing"

# The colour of one screen pixel as RRGGBB.
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1
}

# Waits up to 10 seconds for a visible window named $1; prints its id.
await_window() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1
}

# 2b. The editor: closing with unsaved changes asks first; "Abbrechen" keeps the
#     window, "Speichern" writes the file through the save dialog and closes.
if [ "$kind" = editor ] && command -v import >/dev/null; then
  (cd / && exec "$app/korvi_designer") 2>"$work/stderr" &
  runner_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^korvi_designer$' | head -1)
  [ -n "$window" ] || fail "editor: no visible window"
  # The first diagram's title bar, below the 56 px toolbar, right of the 200 px palette.
  title_x=400 title_y=110
  for _ in $(seq 100); do [ -n "$(pixel $title_x $title_y)" ] && break; sleep 0.1; done
  xdotool mousemove "$title_x" "$title_y" click 1
  # The bar shows its editor's fill once the edit is open.
  for _ in $(seq 100); do [ "$(pixel $title_x $title_y)" = DCEEFF ] && break; sleep 0.1; done
  [ "$(pixel $title_x $title_y)" = DCEEFF ] || fail "editor: the title edit did not open"
  xdotool type --delay 30 "ggT"
  xdotool key Return

  python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
  question=$(await_window '^Korvi-Designer$')
  [ -n "$question" ] || fail "editor: no question after closing with a change"
  xdotool windowfocus --sync "$question" key Escape
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name '^Korvi-Designer$' 2>/dev/null)" ] && break
    sleep 0.1
  done
  [ -z "$(xdotool search --onlyvisible --name '^Korvi-Designer$' 2>/dev/null)" ] ||
    fail "editor: the question stayed after Escape"
  kill -0 "$runner_pid" 2>/dev/null || fail "editor: Abbrechen closed the window"

  python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
  question=$(await_window '^Korvi-Designer$')
  [ -n "$question" ] || fail "editor: no question on the second close"
  xdotool windowfocus --sync "$question" key Return  # the default: Speichern
  dialog=$(await_window '^Struktogramm speichern$')
  [ -n "$dialog" ] || fail "editor: Speichern opened no save dialog"
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 10 "$work/gespeichert.json"
  xdotool key Return
  wait_exit "$runner_pid" 10
  [ "$code" = 0 ] || fail "editor: exit code $code after saving on close, expected 0"
  grep -q '"title": "StruktogrammggT"' "$work/gespeichert.json" 2>/dev/null ||
    fail "editor: the saved file lacks the new title"
  echo "ok: closing with a change asks; Abbrechen keeps the window, Speichern saves and closes"
fi

# 3. Without its module: exit code 1 at once, no window.
rm "$app/data/app.so"
(cd / && exec "$app/korvi_designer") 2>"$work/stderr" &
runner_pid=$!
wait_exit "$runner_pid" 10
[ "$code" = 1 ] || fail "exit code $code without a module, expected 1"
[ -z "$(xdotool search --name '^korvi_designer$' 2>/dev/null)" ] || fail "a window was left behind"
grep -q "UI module not found" "$work/stderr" || fail "no line about the missing module"
echo "ok: without a module, exit code 1 and no window"

# 3. Under a window manager, origin and size are those of the whole window, frame
#    and title bar included.
if command -v openbox >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null
then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  cp "$module" "$app/data/app.so"
  (cd / && exec "$app/korvi_designer") 2>"$work/stderr" &
  runner_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^korvi_designer$' | head -1)
  [ -n "$window" ] || fail "no visible window under the window manager"
  # The frame is final once the client area has been fitted to it.
  frame=
  for _ in $(seq 100); do
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    if [ -n "$extents" ]; then
      IFS=, read -r left right top bottom <<<"$extents"
      info=$(xwininfo -id "$window")
      x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
      y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
      w=$(sed -n 's/.*Width: *//p' <<<"$info")
      h=$(sed -n 's/.*Height: *//p' <<<"$info")
      frame="$((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom))"
      [ "$frame" = "10,10 1280x720" ] && break
    fi
    sleep 0.1
  done
  [ -n "$extents" ] && [ "$top" -gt 0 ] || fail "the window manager put no title bar around the window"
  [ "$frame" = "10,10 1280x720" ] || fail "frame at $frame instead of 10,10 1280x720 (extents $extents)"
  python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
  wait_exit "$runner_pid" 10
  [ "$code" = 0 ] || fail "exit code $code under the window manager, expected 0"
  kill "$wm_pid" 2>/dev/null
  echo "ok: under a window manager, the frame at 10,10 with 1280x720"
else
  echo "skipped: openbox, xprop or xwininfo is not installed (frame geometry)"
fi
