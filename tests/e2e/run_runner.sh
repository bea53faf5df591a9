#!/usr/bin/env bash
# End-to-end: korvi_designer on its own X display.
#   run_runner.sh BIN_DIR MODULE [editor]
# BIN_DIR holds korvi_designer with the engine and plug-ins; MODULE is the UI
# module to run as data/app.so (the editor or a test module). The program runs
# from a copy of BIN_DIR, started from another working directory.
# Exits 77 (skipped) when Xvfb, xdotool or python3 are missing.
#
# Every wait is for the thing it checks and ends early only when the process it
# waits on has ended; on a busy machine a step just takes longer, and the
# test's own time limit ends a hang (the last "step:" line says where).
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
wm_pid=
cleanup() {
  [ -n "$runner_pid" ] && kill "$runner_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/stderr" ] && sed 's/^/  runner: /' "$work/stderr"
  [ -s "$work/xvfb.log" ] && sed 's/^/  Xvfb: /' "$work/xvfb.log"
  exit 1
}

step() { echo "step: $*"; }

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# A display of our own; -displayfd picks a free number without races. -noreset:
# the server stays as it is between the steps' programs instead of starting over
# each time the last one leaves, when a program connecting meanwhile can be refused.
Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
while [ ! -s "$work/display" ] && alive "$xvfb_pid"; do sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# A home of its own: no settings of this machine's user are read or written.
mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME

app="$work/app"
mkdir -p "$app/data"
cp "$bin_dir"/korvi_designer "$bin_dir"/*.so "$app/"
[ -d "$bin_dir/data" ] && cp -r "$bin_dir/data/." "$app/data/"
cp "$module" "$app/data/app.so"

# Waits for the runner to end; sets code to its exit code.
wait_exit() {
  wait "$runner_pid"
  code=$?
  runner_pid=
}

# Waits until the runner shows a visible window titled korvi_designer and sets
# window to it; fails when the runner ends first.
wait_window() {
  window=
  while :; do
    window=$(xdotool search --onlyvisible --name '^korvi_designer$' 2>/dev/null | head -1)
    [ -n "$window" ] && return
    alive "$runner_pid" || { wait_exit; fail "$1: the runner ended with $code before showing its window"; }
    sleep 0.1
  done
}

# 1. Starts hidden, shows its window after the first frame, ends with 0 when closed.
step "start, show, close"
(cd / && exec "$app/korvi_designer" erstes "zweites Argument") 2>"$work/stderr" &
runner_pid=$!
wait_window "no visible window titled korvi_designer"
[ "$(xdotool getwindowname "$window")" = korvi_designer ] || fail "wrong title"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y" = "10,10" ] || fail "window at $X,$Y instead of 10,10"
[ "${WIDTH}x$HEIGHT" = "1280x720" ] || fail "window of ${WIDTH}x$HEIGHT instead of 1280x720"
python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
wait_exit
[ "$code" = 0 ] || fail "exit code $code after closing the window, expected 0"
echo "ok: window shown at 10,10 with 1280x720, exit code 0 after closing"

# 2. Qt's own options change nothing: title, place, size and layout direction stay.
step "Qt's own options"
(cd / && exec "$app/korvi_designer" -reverse -qwindowtitle Fremd -qwindowgeometry 500x400+300+200) \
  2>"$work/stderr" &
runner_pid=$!
wait_window "with Qt's options: no visible window titled korvi_designer"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y ${WIDTH}x$HEIGHT" = "10,10 1280x720" ] ||
  fail "with Qt's options: window at $X,$Y with ${WIDTH}x$HEIGHT"
python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
wait_exit
[ "$code" = 0 ] || fail "exit code $code with Qt's options, expected 0"
grep -q "right-to-left" "$work/stderr" && fail "-reverse mirrored the layout"
echo "ok: -reverse, -qwindowtitle and -qwindowgeometry change nothing"

# The colour of one screen pixel as RRGGBB.
pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1
}

# Waits until the command "$2..." succeeds; fails with $1 when the runner ends first.
wait_for() {
  local what=$1
  shift
  until "$@"; do
    alive "$runner_pid" || { wait_exit; fail "$what: the runner ended with $code"; }
    sleep 0.1
  done
}

visible() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)" ]; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
pixel_shown() { [ -n "$(pixel "$1" "$2")" ]; }

# 2b. The editor: closing with unsaved changes asks first; "Abbrechen" keeps the
#     window, "Speichern" writes the file through the save dialog and closes.
if [ "$kind" = editor ] && command -v import >/dev/null; then
  step "closing with unsaved changes"
  (cd / && exec "$app/korvi_designer") 2>"$work/stderr" &
  runner_pid=$!
  wait_window "editor: no visible window"
  # The first diagram's title bar, below the 56 px toolbar, right of the 200 px palette.
  title_x=400 title_y=110
  wait_for "editor: nothing shown" pixel_shown $title_x $title_y
  xdotool mousemove "$title_x" "$title_y" click 1
  # The bar shows its editor's fill once the edit is open.
  wait_for "editor: the title edit did not open" pixel_is $title_x $title_y DCEEFF
  xdotool type --delay 30 "ggT"
  xdotool key Return

  python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
  wait_for "editor: no question after closing with a change" visible '^Korvi-Designer$'
  question=$(xdotool search --onlyvisible --name '^Korvi-Designer$' | head -1)
  xdotool windowfocus --sync "$question" key Escape
  wait_for "editor: Abbrechen closed the window" eval '! visible "^Korvi-Designer\$"'
  alive "$runner_pid" || fail "editor: Abbrechen closed the window"

  python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
  wait_for "editor: no question on the second close" visible '^Korvi-Designer$'
  question=$(xdotool search --onlyvisible --name '^Korvi-Designer$' | head -1)
  xdotool windowfocus --sync "$question" key Return  # the default: Speichern
  wait_for "editor: Speichern opened no save dialog" visible '^Struktogramm speichern$'
  dialog=$(xdotool search --onlyvisible --name '^Struktogramm speichern$' | head -1)
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 10 "$work/gespeichert.json"
  xdotool key Return
  wait_exit
  [ "$code" = 0 ] || fail "editor: exit code $code after saving on close, expected 0"
  grep -q '"title": "StruktogrammggT"' "$work/gespeichert.json" 2>/dev/null ||
    fail "editor: the saved file lacks the new title"
  echo "ok: closing with a change asks; Abbrechen keeps the window, Speichern saves and closes"
fi

# 3. Without its module: exit code 1, no window.
step "without a module"
rm "$app/data/app.so"
(cd / && exec "$app/korvi_designer") 2>"$work/stderr" &
runner_pid=$!
wait_exit
[ "$code" = 1 ] || fail "exit code $code without a module, expected 1"
[ -z "$(xdotool search --name '^korvi_designer$' 2>/dev/null)" ] || fail "a window was left behind"
grep -q "UI module not found" "$work/stderr" || fail "no line about the missing module"
echo "ok: without a module, exit code 1 and no window"

# 4. Under a window manager, origin and size are those of the whole window, frame
#    and title bar included.
if command -v openbox >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null
then
  step "under a window manager"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    alive "$wm_pid" || fail "openbox did not start: $(cat "$work/openbox.log")"
    sleep 0.1
  done
  cp "$module" "$app/data/app.so"
  (cd / && exec "$app/korvi_designer") 2>"$work/stderr" &
  runner_pid=$!
  wait_window "no visible window under the window manager"
  # The frame is final once the client area has been fitted to it.
  frame=
  while alive "$runner_pid"; do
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
  wait_exit
  [ "$code" = 0 ] || fail "exit code $code under the window manager, expected 0"
  kill "$wm_pid" 2>/dev/null
  echo "ok: under a window manager, the frame at 10,10 with 1280x720"
else
  echo "skipped: openbox, xprop or xwininfo is not installed (frame geometry)"
fi
