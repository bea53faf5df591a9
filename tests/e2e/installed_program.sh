#!/usr/bin/env bash
# End-to-end: what `cmake --install` puts into a prefix runs as it stands.
#   installed_program.sh CMAKE BUILD_DIR
# Installs BUILD_DIR into a fresh prefix, moves the prefix elsewhere (nothing may
# point back into the build or the first place), and starts the program through the
# prefix's bin/ on its own X display: the editor's window comes up with the bundled
# fonts and closes with exit code 0.
# Exits 77 (skipped) when Xvfb, xdotool or python3 are missing.
set -uo pipefail

cmake=$1
build_dir=$2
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
  [ -s "$work/stderr" ] && sed 's/^/  program: /' "$work/stderr"
  exit 1
}

"$cmake" --install "$build_dir" --prefix "$work/first" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
mv "$work/first" "$work/moved"
program="$work/moved/bin/korvi_designer"
[ -x "$program" ] || fail "no bin/korvi_designer in the prefix"
data=$(dirname "$(readlink -f "$program")")/data
for font in Roboto-Regular.ttf MaterialIcons-Regular.ttf material-icons-outlined.woff; do
  [ -f "$data/assets/fonts/$font" ] || fail "no $font beside the installed module"
done

Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY LD_LIBRARY_PATH

# The window shows after the module's first frame.
(cd / && exec "$program") 2>"$work/stderr" &
runner_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^korvi_designer$' | head -1)
[ -n "$window" ] || fail "the installed program showed no window"
grep -qi -e "missing" -e "not found" "$work/stderr" && fail "the installed program misses a part"
python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
code=124
for _ in $(seq 100); do
  if ! kill -0 "$runner_pid" 2>/dev/null; then
    wait "$runner_pid"
    code=$?
    runner_pid=
    break
  fi
  sleep 0.1
done
[ "$code" = 0 ] || fail "exit code $code after closing the window, expected 0"
echo "ok: installed, moved, started from bin/, closed with exit code 0"
