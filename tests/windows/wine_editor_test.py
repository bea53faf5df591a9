#!/usr/bin/env python3
"""Runs the Windows program (the folder of the windows preset) under Wine.

Each case starts korvi_designer.exe from the folder on its own Xvfb display, in
one Wine prefix that the prefix case prepares, and drives it with real X input
(xdotool); screenshots are read back pixel by pixel.

Usage: wine_editor_test.py --build DIR --work DIR [--linux-probe EXE
         --linux-module SO --linux-assets DIR] [--required] CASE
  CASE: prefix | text_widths | first_frame | high_dpi | editing | closing |
        system_theme | missing_module | clipboard | popups | resize
  --build   the windows preset's binary folder (korvi_designer/ and probe/)
  --work    folder for the Wine prefix and the screenshots
  --linux-* the engine probe, the text-widths module and the assets of this build
  --required fail instead of skipping when there is no Windows build
Exits 0 when the case passes, 1 when it fails, 77 when it cannot run here.
"""

import argparse
import glob
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "runner"))
from wine_runner_test import (SKIP, X11_DRIVER_KEY, Failure, Wine,  # noqa: E402
                              check, windows_path)

PERSONALIZE_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
FONT_REPLACEMENTS_KEY = r"HKCU\Software\Wine\Fonts\Replacements"
# Qt's dialogs ask for these; Debian's Wine finds none of them by itself.
FONT_REPLACEMENTS = {
    "Arial": "Liberation Sans", "Segoe UI": "Liberation Sans", "Tahoma": "Liberation Sans",
    "MS Shell Dlg": "Liberation Sans", "MS Shell Dlg 2": "Liberation Sans",
    "Times New Roman": "Liberation Serif", "Courier New": "Liberation Mono",
}
START_TIMEOUT = 90
# How long a wait for the screen, a window or a file may take before it fails.
WAIT_TIMEOUT = 30

# Client-area points of the light theme's first frame and the colours the Linux
# build paints there: toolbar, side bar, two palette tiles, the default diagram's
# title bar and empty body, the canvas.
FIRST_FRAME = (
    ("toolbar", (300, 25), (0xF8, 0xF9, 0xFF)),
    ("side bar", (100, 400), (0xF8, 0xF9, 0xFF)),
    ("palette tile Anweisung", (150, 115), (0xD1, 0xE4, 0xFF)),
    ("palette tile Schleife", (150, 160), (0xD1, 0xE4, 0xFF)),
    ("diagram title bar", (400, 107), (0xE3, 0xF2, 0xFD)),
    ("diagram body", (300, 137), (0xFF, 0xFF, 0xFF)),
    ("canvas", (700, 400), (0xF0, 0xF0, 0xF0)),
)
FIRST_FRAME_COLOURS = [(point, colour) for _, point, colour in FIRST_FRAME]
PALETTE_INSTRUCTION = (100, 115)
DIAGRAM_BODY = (440, 142)
# The drag reaches the body from below: the canvas scrolls while the pointer is
# within 80 px of its edges.
DRAG_VIA = (440, 400)
# Toolbar buttons, from the client area's right edge.
SAVE_FROM_RIGHT = 480
EXPORT_PNG_FROM_RIGHT = 177
CLIPBOARD_FROM_RIGHT = 330
TYPED = "Hallo Wine"


class Screenshot:
    def __init__(self, env):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env, check=True,
                              capture_output=True, timeout=60).stdout
        fields, offset = [], 0
        while len(fields) < 4:
            while data[offset:offset + 1].isspace():
                offset += 1
            if data[offset:offset + 1] == b"#":
                offset = data.index(b"\n", offset) + 1
                continue
            end = offset
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[offset:end])
            offset = end
        check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[offset + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def region(self, left, top, width, height):
        return [self.pixel(x, y) for y in range(top, top + height) for x in range(left, left + width)]


def close_to(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def wait_until(condition, what, timeout=WAIT_TIMEOUT):
    """Polls condition until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what} within {timeout} s")
        time.sleep(0.1)


class Editor:
    """korvi_designer.exe running under Wine, seen through its client area."""

    def __init__(self, session, folder):
        self.session = session
        self.folder = folder
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["wine", "korvi_designer.exe"], cwd=folder,
                                        env=session.env, stdout=self.log, stderr=self.log)
        self.client = None

    def raw_output(self):
        self.log.seek(0)
        return self.log.read()

    def output(self):
        return self.raw_output().decode(errors="replace")

    def geometry(self):
        result = self.session.tool("geometry")
        return json.loads(result.stdout) if result.returncode == 0 else None

    def wait_shown(self):
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            check(self.process.poll() is None,
                  f"the program ended with {self.process.returncode}:\n{self.output()}")
            geometry = self.geometry()
            if geometry and geometry["visible"]:
                self.client = geometry["client"]
                return geometry
            time.sleep(0.1)
        raise Failure(f"no visible window within {START_TIMEOUT} s:\n{self.output()}")

    def screen(self, point):
        return self.client[0] + point[0], self.client[1] + point[1]

    def from_right(self, offset, y):
        return self.client[2] - offset, y

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.session.env, check=True, timeout=30)

    def move(self, point):
        self.xdotool("mousemove", "--sync", *self.screen(point))

    def click(self, point, repeat=1):
        self.move(point)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, 1)

    def drag(self, start, via, end, steps=10):
        """Presses at start, jumps to via, glides to end and releases there, at the
        pace of a hand (the canvas scrolls while the pointer rests near its edges)."""
        self.move(start)
        self.xdotool("mousedown", 1)
        for i in range(1, 4):
            self.move((start[0] + 4 * i, start[1]))
            time.sleep(0.1)
        self.move(via)
        for i in range(1, steps + 1):
            self.move((via[0] + (end[0] - via[0]) * i // steps,
                       via[1] + (end[1] - via[1]) * i // steps))
            time.sleep(0.05)
        time.sleep(0.3)
        self.xdotool("mouseup", 1)

    def shown(self, holds, timeout=WAIT_TIMEOUT):
        """The first screenshot of which holds(shot) is true; the last one taken when
        none is within the time, for the checks to say what is wrong."""
        deadline = time.monotonic() + timeout
        while True:
            shot = Screenshot(self.session.env)
            if holds(shot) or time.monotonic() > deadline:
                return shot
            time.sleep(0.1)

    def shows(self, shot, points, tolerance=8):
        """Whether the client area shows each (point, colour) of points."""
        return all(close_to(shot.pixel(*self.screen(point)), colour, tolerance)
                   for point, colour in points)

    def region_changes(self, area, before):
        """The client area's region once it differs from before."""
        changed = self.shown(lambda shot: self.client_region(shot, *area) != before)
        return self.client_region(changed, *area)

    def focused(self):
        """Waits until the runner's window has the keyboard again (no dialog is left)."""
        def has_keyboard():
            check(self.process.poll() is None, "the program ended")
            main = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^korvi_designer$"],
                env=self.session.env, capture_output=True, text=True).stdout.split()
            return main and focus(self.session) in main
        wait_until(has_keyboard, "the editor's window did not get the keyboard")

    def client_region(self, shot, left, top, width, height):
        x, y = self.screen((left, top))
        return shot.region(x, y, width, height)

    def close(self):
        """Clicks the close button of the title bar (Wine draws it: 96 DPI, no
        window manager) and returns the exit code."""
        outer = self.geometry()["window"]
        self.xdotool("mousemove", "--sync", outer[2] - 14, outer[1] + 12)
        self.xdotool("click", 1)
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within 30 s of the close click")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Session(Wine):
    def __init__(self, options):
        super().__init__(options.folder, options.work)
        self.options = options
        self.env["WINEPATH"] = windows_path(options.folder)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def tool(self, *args):
        return self.wine(os.path.join(self.options.probe_dir, "korvi_window_tool.exe"), *args,
                         cwd=self.options.probe_dir)

    def documents(self):
        found = [path for path in glob.glob(os.path.join(self.prefix, "drive_c", "users", "*",
                                                         "Documents"))
                 if os.path.basename(os.path.dirname(path)) != "Public"]
        check(len(found) == 1, f"no single Documents folder in the prefix: {found}")
        return found[0]


def save_through(editor, button_from_right, dialog, folder, extension):
    """Clicks a toolbar button, accepts its save dialog as it opens (in the documents
    folder, with the suggested name) and returns the file once it is written."""
    editor.click(editor.from_right(button_from_right, 32))
    wait_for_window(editor.session, dialog)
    editor.xdotool("key", "Return")

    def written():
        found = glob.glob(os.path.join(folder, "*." + extension))
        return found[0] if found and complete(found[0]) else None
    return wait_until(written, f"no whole {extension} file in {folder} after \"{dialog}\"")


def complete(path):
    """Whether the file holds a whole document or picture, as far as written."""
    with open(path, "rb") as file:
        data = file.read()
    if path.endswith(".png"):
        return data.startswith(b"\x89PNG") and data[-12:-8] == b"\0\0\0\0" and data[-8:-4] == b"IEND"
    try:
        json.loads(data.decode("utf-8"))
        return True
    except ValueError:
        return False


def focus(session):
    return subprocess.run(["xdotool", "getwindowfocus"], env=session.env, capture_output=True,
                          text=True).stdout.strip()


def wait_for_window(session, name, count=1, timeout=WAIT_TIMEOUT):
    """Waits for count visible windows of that name, one of them with the keyboard
    (so that keys pressed next reach it). A dialog that the window manager shows
    without the keyboard (Wine maps a reused window, which openbox may leave
    unfocused) is activated, as a user would click it."""
    shown_at = None

    def ready():
        nonlocal shown_at
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                               env=session.env, capture_output=True, text=True).stdout.split()
        if len(found) < count:
            shown_at = None
            return False
        if focus(session) in found:
            return True
        if shown_at is None:
            shown_at = time.monotonic()
        elif time.monotonic() - shown_at > 1:
            subprocess.run(["xdotool", "windowactivate", found[-1]], env=session.env,
                           capture_output=True)
            shown_at = time.monotonic()
        return False
    wait_until(ready, f"no window \"{name}\" with the keyboard", timeout)


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR", f"{path} is no PNG")
    return struct.unpack(">II", header[16:24])


def png_pixels(data):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG without
    interlacing, the forms the editor writes."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature")
    offset, idat, header = 8, b"", None
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    check(header is not None, "PNG without IHDR")
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0, f"unexpected PNG form {header}")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 0xFF
        rows.append([tuple(line[x:x + channels]) + ((255,) if channels == 3 else ())
                     for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def dib_pixels(data):
    """(width, height, rows top to bottom of (r, g, b)) and the header fields of a
    32-bit DIB as the clipboard holds it (BITMAPINFOHEADER or BITMAPV5HEADER)."""
    size, width, height, planes, bits, compression = struct.unpack("<IiiHHI", data[:20])
    check(bits == 32 and compression in (0, 3), f"unexpected DIB: {bits} bit, compression "
          f"{compression}")
    offset = size
    if compression == 3:
        masks = struct.unpack("<III", data[40:52])
        if size == 40:
            offset += 12
    else:
        masks = (0xFF0000, 0xFF00, 0xFF)
    check(masks == (0xFF0000, 0xFF00, 0xFF), f"unexpected colour masks {masks}")
    stride = width * 4
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        line = data[start:start + stride]
        check(len(line) == stride, f"DIB of {len(data)} bytes too short for {width}x{height}")
        rows.append([(line[x + 2], line[x + 1], line[x]) for x in range(0, stride, 4)])
    if height > 0:
        rows.reverse()
    return width, abs(height), rows, {"size": size, "compression": compression}


class Clipboard:
    """What korvi_clipboard_reader.exe found on the clipboard."""

    def __init__(self, session, name):
        folder = os.path.join(session.options.work, "clipboard-" + name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        result = session.wine(os.path.join(session.options.probe_dir, "korvi_clipboard_reader.exe"),
                              windows_path(folder), cwd=session.options.probe_dir)
        check(result.returncode == 0, f"the clipboard reader failed ({result.returncode})")
        self.formats = [line.split(" ", 2)[2] for line in
                        result.stdout.decode().replace("\r\n", "\n").splitlines()
                        if line.startswith("format ")]
        self.data = {}
        for kind in ("png", "dib", "dibv5"):
            path = os.path.join(folder, "clipboard." + kind)
            if os.path.exists(path):
                with open(path, "rb") as file:
                    self.data[kind] = file.read()

    def check_picture(self, expected, when):
        """The clipboard holds the picture as "PNG" and as a bitmap, pixel for pixel."""
        check("PNG" in self.formats and "CF_DIBV5" in self.formats and "CF_DIB" in self.formats,
              f"{when}: formats {self.formats}")
        check("image/png" not in self.formats, f"{when}: a format named image/png: {self.formats}")
        width, height, rows = expected
        for kind in ("png", "dib", "dibv5"):
            check(kind in self.data, f"{when}: no data for {kind} ({self.formats})")
        # The copy is the exported picture laid on white; the file holds colours
        # without their alpha applied, so a channel may round one step apart.
        opaque = [[tuple(255 - a * (255 - c) / 255 for c in (r, g, b)) for r, g, b, a in row]
                  for row in rows]
        got_width, got_height, got_rows = png_pixels(self.data["png"])
        check((got_width, got_height) == (width, height) and
              all(near(ours, pixel[:3]) for mine, theirs in zip(opaque, got_rows)
                  for ours, pixel in zip(mine, theirs)),
              f"{when}: the PNG on the clipboard is not the exported picture on white")
        for kind in ("dib", "dibv5"):
            dib_width, dib_height, dib_rows, header = dib_pixels(self.data[kind])
            # Wine counts the colour masks after a CF_DIB's header into its size.
            check(header["size"] == 124 if kind == "dibv5" else header["size"] in (40, 52),
                  f"{when}: {kind} header of {header['size']} bytes")
            check((dib_width, dib_height) == (width, height),
                  f"{when}: {kind} {dib_width}x{dib_height}, the PNG {width}x{height}")
            for y, (ours, theirs) in enumerate(zip(opaque, dib_rows)):
                check(all(near(a, b) for a, b in zip(ours, theirs)),
                      f"{when}: {kind} row {y} differs from the PNG")


def near(ours, theirs):
    """Colours within one step per channel."""
    return len(ours) == len(theirs) and all(abs(a - b) <= 1 for a, b in zip(ours, theirs))


def folder_copy(session, name):
    folder = os.path.join(session.options.work, name)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(session.options.folder, folder)
    return folder


# ---- cases -----------------------------------------------------------------

def case_prefix(session):
    marker = os.path.join(session.prefix, ".korvi-editor-prefix")
    if os.path.exists(marker):
        return
    shutil.rmtree(session.prefix, ignore_errors=True)
    result = session.wine("wineboot", "-i", timeout=240)
    subprocess.run(["wineserver", "-w"], env=session.env, timeout=240)
    check(result.returncode == 0, f"wineboot failed: {result.stderr.decode(errors='replace')}")
    session.set_string(X11_DRIVER_KEY, "Managed", "N")
    fonts = os.path.join(session.prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for font in (glob.glob("/usr/share/wine/fonts/*")
                 + glob.glob("/usr/share/fonts/truetype/liberation*/*.ttf")):
        shutil.copy(font, fonts)
    for name, replacement in FONT_REPLACEMENTS.items():
        session.set_string(FONT_REPLACEMENTS_KEY, name, replacement)
    session.wine("reg", "add", PERSONALIZE_KEY, "/v", "AppsUseLightTheme", "/t", "REG_DWORD",
                 "/d", "1", "/f")
    # The documents folder inside the prefix's drive, not a link out of it.
    documents = session.documents()
    if os.path.islink(documents):
        os.remove(documents)
        os.makedirs(documents)
    subprocess.run(["wineserver", "-w"], env=session.env, timeout=240)
    open(marker, "w").close()


def linux_measures(options):
    """The lines the text-widths module prints in this Linux build."""
    check(options.linux_probe and options.linux_module, "no Linux probe given")
    linux = subprocess.run(
        [options.linux_probe, options.linux_module, options.linux_assets],
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True, timeout=60)
    check(linux.returncode == 0, f"the Linux probe failed: {linux.stderr.decode()}")
    return linux.stdout.decode().splitlines()


def case_text_widths(session):
    options = session.options
    linux_lines = linux_measures(options)
    # The probe runs from inside a copy of the folder, where Qt finds its plug-ins.
    folder = folder_copy(session, "with-probe")
    for name in ("korvi_engine_probe.exe", "korvi_text_widths_module.so"):
        shutil.copy(os.path.join(options.probe_dir, name), folder)
    windows = session.wine(os.path.join(folder, "korvi_engine_probe.exe"),
                           windows_path(os.path.join(folder, "korvi_text_widths_module.so")),
                           windows_path(os.path.join(folder, "data", "assets")), cwd=folder)
    check(windows.returncode == 0,
          f"the Windows probe failed ({windows.returncode}): {windows.stderr.decode()}")
    windows_lines = windows.stdout.decode().replace("\r\n", "\n").splitlines()
    check(len(linux_lines) >= 5, f"too few measurements: {linux_lines}")
    for ours, theirs in zip(linux_lines, windows_lines):
        check(ours == theirs, f"Linux measures\n  {ours}\nWindows measures\n  {theirs}")
    check(len(linux_lines) == len(windows_lines), f"Windows measured {windows_lines}")


# Points where the first frame is neither white nor black, for the watch from
# the reveal on.
REVEAL_PROBES = ("palette tile Anweisung", "diagram title bar", "canvas")
REVEAL_WATCH_MS = 3000


def watch_reveal(session):
    """Starts reading the probes' screen colours from the window's reveal on;
    returns a function that waits for the readings: {point: [(ms, colour)]}."""
    points = [point for name, point, _ in FIRST_FRAME if name in REVEAL_PROBES]
    out = tempfile.TemporaryFile()
    tool = subprocess.Popen(
        ["wine", os.path.join(session.options.probe_dir, "korvi_window_tool.exe"), "reveal",
         str(REVEAL_WATCH_MS), *[str(c) for point in points for c in point]],
        cwd=session.options.probe_dir, env=session.env, stdout=out, stderr=subprocess.DEVNULL)

    def readings():
        check(tool.wait(timeout=START_TIMEOUT + 30) == 0, "the reveal watch saw no window")
        out.seek(0)
        seen = {point: [] for point in points}
        for line in out.read().decode().splitlines():
            ms, x, y, r, g, b = line.split()
            seen[(int(x), int(y))].append((float(ms), (int(r), int(g), int(b))))
        return seen
    return readings


def case_first_frame(session):
    readings = watch_reveal(session)
    editor = Editor(session, session.options.folder)
    try:
        geometry = editor.wait_shown()
        # From the reveal on, each probe shows the editor's colour there and none other.
        expected = dict((point, colour) for _, point, colour in FIRST_FRAME)
        for point, changes in readings().items():
            wrong = [(ms, colour) for ms, colour in changes
                     if not close_to(colour, expected[point])]
            print(f"probe {point}: {changes}")
            check(not wrong, f"after the reveal {point} showed {wrong}, expected only "
                  f"{expected[point]}")
        shot = editor.shown(lambda shot: editor.shows(shot, FIRST_FRAME_COLOURS))
        for name, point, colour in FIRST_FRAME:
            got = shot.pixel(*editor.screen(point))
            check(close_to(got, colour), f"{name} at {point}: {got}, expected {colour}")
        # The window of 1280 by 720 at 96 DPI, its client area inside it.
        outer = geometry["window"]
        check([outer[2] - outer[0], outer[3] - outer[1]] == [1280, 720], f"window {outer}")
        code = editor.close()
        check(code == 0, f"exit code {code} after closing, expected 0")
    finally:
        editor.kill()


# The window grows in 14 steps of 40 by 25 pixels, within the test screen; each
# step's uncovered strips are read for this long.
GROW_STEPS, GROW_BY, GROW_WATCH_MS = 14, (40, 25), 600
CANVAS_COLOUR = dict((name, colour) for name, _, colour in FIRST_FRAME)["canvas"]


def grow_readings(session):
    """Grows the editor's window step by step; returns, for each step, the
    readings of each uncovered point from the resize on: [{point: [(ms, colour)]}]."""
    result = session.tool("grow", *map(str, (GROW_STEPS, *GROW_BY, GROW_WATCH_MS)))
    check(result.returncode == 0, f"the window tool could not grow the window ({result.returncode})")
    steps = [{} for _ in range(GROW_STEPS)]
    for line in result.stdout.decode().splitlines():
        fields = line.split()
        if len(fields) == 7:
            step, ms, x, y, r, g, b = fields
            steps[int(step) - 1].setdefault((int(x), int(y)), []).append(
                (float(ms), (int(r), int(g), int(b))))
    return steps


def unpainted(colour):
    """White or black: what the system shows where nobody has drawn."""
    return close_to(colour, (0, 0, 0), 2) or close_to(colour, (0xFF, 0xFF, 0xFF), 2)


# Wine puts a window's drawing on screen when its thread next waits for messages;
# a thread held up by the machine's load may leave the X server's black in a step
# for a moment. Unpainted strips show in every step; a few such steps are allowed.
GROW_STEPS_UNPAINTED_ALLOWED = 3


def case_resize(session):
    """The strips the window gains as it grows show a painted colour from the first
    reading after the resize on, never white or black (in all but a few steps), and
    the canvas once the view has been laid out again."""
    editor = Editor(session, session.options.folder)
    try:
        editor.wait_shown()
        editor.shown(lambda shot: editor.shows(shot, FIRST_FRAME_COLOURS))
        unpainted_steps = []
        for number, step in enumerate(grow_readings(session), 1):
            check(len(step) == 3, f"step {number}: readings at {sorted(step)}, expected 3 points")
            for point, changes in step.items():
                print(f"step {number} {point}: {changes}")
                check(close_to(changes[-1][1], CANVAS_COLOUR),
                      f"step {number}: the uncovered {point} ended at {changes[-1][1]}, expected "
                      f"the canvas {CANVAS_COLOUR} (all readings {changes})")
            wrong = {point: [(ms, colour) for ms, colour in changes if unpainted(colour)]
                     for point, changes in step.items()}
            if any(wrong.values()):
                unpainted_steps.append((number, wrong))
        check(len(unpainted_steps) <= GROW_STEPS_UNPAINTED_ALLOWED,
              f"{len(unpainted_steps)} of {GROW_STEPS} steps showed white or black where the "
              f"window grew: {unpainted_steps}")
        check(editor.close() == 0, "exit code after closing")
    finally:
        editor.kill()


def case_high_dpi(session):
    """At 120 DPI the window is 1.25 times as large and the view fills its client
    area in physical pixels, drawn at that scale."""
    desktop = r"HKCU\Control Panel\Desktop"

    def set_dpi(dpi):
        session.wine("reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                     "/f")

    set_dpi(120)
    editor = None
    try:
        editor = Editor(session, session.options.folder)
        geometry = editor.wait_shown()
        outer = geometry["window"]
        check([outer[2] - outer[0], outer[3] - outer[1]] == [1600, 900], f"window {outer}")
        def scaled(point):
            return point[0] * 5 // 4, point[1] * 5 // 4
        shot = editor.shown(lambda shot: editor.shows(
            shot, [(scaled(point), colour) for point, colour in FIRST_FRAME_COLOURS]))
        for name, point, colour in FIRST_FRAME:
            scaled = (point[0] * 5 // 4, point[1] * 5 // 4)
            got = shot.pixel(*editor.screen(scaled))
            check(close_to(got, colour), f"{name} at {scaled}: {got}, expected {colour}")
        width, height = editor.client[2], editor.client[3]
        for corner in ((width - 3, height - 3), (width - 3, 3), (3, height - 3)):
            got = shot.pixel(*editor.screen(corner))
            check(min(got) > 0xC0, f"client corner {corner} is {got}: not painted by the view")
        check(editor.close() == 0, "exit code after closing")
    finally:
        set_dpi(96)
        if editor:
            editor.kill()


def case_editing(session):
    documents = session.documents()
    for old in glob.glob(os.path.join(documents, "*")):
        os.remove(old)
    editor = Editor(session, session.options.folder)
    try:
        editor.wait_shown()
        body = (DIAGRAM_BODY[0] - 150, DIAGRAM_BODY[1] - 12, 300, 60)
        before = editor.client_region(
            editor.shown(lambda shot: editor.shows(shot, FIRST_FRAME_COLOURS)), *body)

        editor.drag(PALETTE_INSTRUCTION, DRAG_VIA, DIAGRAM_BODY)
        dropped = editor.region_changes(body, before)
        check(dropped != before, "the drop into the diagram changed nothing")

        # The text field opens on the new block before the keys go to it.
        editor.click(DIAGRAM_BODY)
        opened = editor.region_changes(body, dropped)
        check(opened != dropped, "the click on the new block opened no text field")
        editor.xdotool("type", "--delay", 60, TYPED)
        editor.xdotool("key", "Return")
        typed = editor.region_changes(body, opened)
        check(typed != opened, "typing and Enter changed nothing")

        saved = save_through(editor, SAVE_FROM_RIGHT, "Struktogramm speichern", documents, "json")
        with open(saved, encoding="utf-8") as file:
            document = json.load(file)
        diagram = document["canvas"]["diagrams"][0]
        check([(b["type"], b["text"]) for b in diagram["children"]] == [("instruction", TYPED)],
              f"saved blocks {diagram['children']}, expected one instruction \"{TYPED}\"")

        exported = save_through(editor, EXPORT_PNG_FROM_RIGHT, "PNG exportieren", documents, "png")
        width, height = png_size(exported)
        check(width == math.ceil(diagram["width"] * 3),
              f"PNG {width}x{height} for a diagram {diagram['width']} wide, expected width "
              f"{math.ceil(diagram['width'] * 3)}")
        check(height > 3 * 40, f"PNG {width}x{height}: too low for a title and a block")
        check(editor.close() == 0, "exit code after closing")
    finally:
        editor.kill()


QUESTION = "^Korvi-Designer$"
TITLE_BAR = (400, 107)
# The title bar's right end, which the title's text does not reach: its own
# colour at rest, the text field's (a few steps apart) while the title is edited,
# another under the pointer once the field is closed.
TITLE_BAR_END = ((620, 107), (0xE3, 0xF2, 0xFD))
TITLE_BAR_TOLERANCE = 2


def window_gone(session, name, timeout=WAIT_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                               env=session.env, capture_output=True, text=True)
        if not found.stdout.strip():
            return True
        time.sleep(0.3)
    return False


def ask_to_close(editor):
    """Clicks the title bar's close button and waits for the question."""
    def found():
        check(editor.process.poll() is None, "the program ended before the close")
        return editor.geometry()
    geometry = wait_until(found, "the editor's window was not found")
    outer = geometry["window"]
    editor.xdotool("mousemove", "--sync", outer[2] - 14, outer[1] + 12)
    editor.xdotool("click", 1)
    wait_for_window(editor.session, QUESTION)
    check(editor.process.poll() is None, "the program ended instead of asking")


def rename_title(editor, text):
    """Edits the title once the text field shows, and returns once it is closed."""
    def resting(shot):
        return editor.shows(shot, [TITLE_BAR_END], TITLE_BAR_TOLERANCE)
    editor.shown(resting)
    editor.click(TITLE_BAR)
    editing = editor.shown(lambda shot: not resting(shot))
    check(not resting(editing), "the click on the title opened no text field")
    field = [(TITLE_BAR_END[0], editing.pixel(*editor.screen(TITLE_BAR_END[0])))]
    editor.xdotool("type", "--delay", 60, text)
    editor.xdotool("key", "Return")
    closed = editor.shown(lambda shot: not editor.shows(shot, field, 0))
    check(not editor.shows(closed, field, 0), "Enter did not close the title's text field")


def case_closing(session):
    """Closing with a change asks; each answer, a cancelled save, a save that cannot
    be written, and an unchanged document that closes at once."""
    documents = session.documents()
    for old in glob.glob(os.path.join(documents, "*")):
        os.chmod(old, 0o644)
        os.remove(old)
    editor = Editor(session, session.options.folder)
    try:
        editor.wait_shown()
        rename_title(editor, "Eins")
        ask_to_close(editor)
        editor.xdotool("key", "Escape")  # Abbrechen
        check(window_gone(session, QUESTION), "the question stayed after Abbrechen")
        editor.focused()
        check(editor.process.poll() is None, "Abbrechen closed the window")

        ask_to_close(editor)
        editor.xdotool("key", "Return")  # Speichern, the default
        wait_for_window(session, "Struktogramm speichern")
        editor.xdotool("key", "Escape")  # the save is cancelled
        check(window_gone(session, "Struktogramm speichern"), "the save dialog stayed")
        editor.focused()
        check(editor.process.poll() is None, "a cancelled save closed the window")
        check(not glob.glob(os.path.join(documents, "*.json")), "a cancelled save wrote a file")

        # A read-only file of the suggested name cannot be replaced: the save fails
        # (after the dialog's question whether to replace it) and the window stays.
        blocked = os.path.join(documents, "StruktogrammEins.json")
        with open(blocked, "w", encoding="utf-8") as file:
            file.write("alt")
        os.chmod(blocked, 0o444)
        ask_to_close(editor)
        editor.xdotool("key", "Return")
        wait_for_window(session, "Struktogramm speichern")
        editor.xdotool("key", "Return")
        # The dialog's replace question, a second window of the dialog's name.
        wait_for_window(session, "Struktogramm speichern", count=2)
        editor.xdotool("key", "alt+y")  # "Yes"
        check(window_gone(session, "Struktogramm speichern"), "the save dialog stayed")
        editor.focused()
        check(editor.process.poll() is None, "a failed save closed the window")
        with open(blocked, encoding="utf-8") as file:
            check(file.read() == "alt", "the read-only file was replaced")
        os.chmod(blocked, 0o644)
        os.remove(blocked)

        ask_to_close(editor)
        editor.xdotool("key", "Return")
        wait_for_window(session, "Struktogramm speichern")
        editor.xdotool("key", "Return")
        try:
            code = editor.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after saving on close")
        check(code == 0, f"exit code {code} after saving on close")
        with open(os.path.join(documents, "StruktogrammEins.json"), encoding="utf-8") as file:
            title = json.load(file)["canvas"]["diagrams"][0]["title"]
        check(title == "StruktogrammEins", f"saved title {title!r}")
    finally:
        editor.kill()

    editor = Editor(session, session.options.folder)
    try:
        editor.wait_shown()
        rename_title(editor, "Zwei")
        ask_to_close(editor)
        editor.xdotool("key", "Tab", "Return")  # from Speichern to Nicht speichern
        try:
            code = editor.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after Nicht speichern")
        check(code == 0, f"exit code {code} after Nicht speichern")
        check(len(glob.glob(os.path.join(documents, "*.json"))) == 1, "Nicht speichern wrote a file")
    finally:
        editor.kill()

    editor = Editor(session, session.options.folder)
    try:
        editor.wait_shown()
        check(editor.close() == 0, "an unchanged document did not close at once with 0")
    finally:
        editor.kill()


def case_system_theme(session):
    """Mode "system" (the default) follows the user's app theme, also when it changes."""
    def set_light(value):
        session.wine("reg", "add", PERSONALIZE_KEY, "/v", "AppsUseLightTheme", "/t",
                     "REG_DWORD", "/d", str(value), "/f")

    canvas = dict((name, point) for name, point, _ in FIRST_FRAME)["canvas"]
    set_light(0)
    editor = None
    try:
        editor = Editor(session, session.options.folder)
        editor.wait_shown()
        def dark_canvas(shot):
            return 0 < max(shot.pixel(*editor.screen(canvas))) < 0x50
        dark = editor.shown(dark_canvas).pixel(*editor.screen(canvas))
        check(0 < max(dark) < 0x50, f"canvas {dark} with the dark app theme")
        set_light(1)
        check(session.tool("colorset").returncode == 0, "could not announce the change")
        light = editor.shown(lambda shot: editor.shows(shot, [(canvas, (0xF0, 0xF0, 0xF0))])).pixel(
            *editor.screen(canvas))
        check(close_to(light, (0xF0, 0xF0, 0xF0)), f"canvas {light} after switching to light")
        check(editor.close() == 0, "exit code after closing")
    finally:
        set_light(1)
        if editor:
            editor.kill()


def case_clipboard(session):
    """The clipboard copy is offered to Windows programs as "PNG" and as a bitmap
    (CF_DIBV5, and the CF_DIB the system makes of it), each with the exported
    picture's pixels: while the editor runs, and after it has ended."""
    documents = session.documents()
    for old in glob.glob(os.path.join(documents, "*")):
        os.remove(old)
    # Wine keeps the clipboard only while some program runs.
    other = subprocess.Popen(
        ["wine", os.path.join(session.options.probe_dir, "korvi_clipboard_reader.exe"), "stay"],
        cwd=session.options.probe_dir, env=session.env, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    editor = Editor(session, session.options.folder)
    try:
        editor.wait_shown()
        exported = save_through(editor, EXPORT_PNG_FROM_RIGHT, "PNG exportieren", documents, "png")
        with open(exported, "rb") as file:
            expected = png_pixels(file.read())
        Clipboard(session, "running").check_picture(expected, "while the editor runs")

        # A new copy whose bitmap nobody has asked for yet: the editor hands it
        # over as it ends.
        before = clipboard_sequence(session)
        editor.click(editor.from_right(CLIPBOARD_FROM_RIGHT, 32))
        deadline = time.monotonic() + 30
        while clipboard_sequence(session) == before:
            check(time.monotonic() < deadline, "the copy did not reach the clipboard in 30 s")
            time.sleep(0.3)
        check(editor.close() == 0, "exit code after closing")
        Clipboard(session, "ended").check_picture(expected, "after the editor ended")
    finally:
        editor.kill()
        other.kill()
        other.wait()


THEME_TOGGLE = (418, 28)


def popups(editor):
    """The editor's visible windows besides its own: [(left, top, right, bottom)]."""
    result = editor.session.tool("popups")
    check(result.returncode == 0, "the window tool found no editor window")
    return [tuple(int(v) for v in line.split()[:4])
            for line in result.stdout.decode().splitlines() if line.strip()]


def case_popups(session):
    """Qt's tooltip and the title field's menu take the editor's font and the theme
    shown, in a prefix that maps no fonts (where Qt's own choice is a serif): the
    tooltip as wide as the Linux build's, both in the theme's colours."""
    widths = [line for line in linux_measures(session.options) if line.startswith("tooltip ")]
    check(len(widths) == 1, "the Linux probe measured no tooltip")
    tooltip_width = int(widths[0].rsplit(" ", 1)[1])
    themes = (
        # AppsUseLightTheme, tooltip fill and text, menu fill and text
        (1, (0x2E, 0x31, 0x35), (0xEF, 0xF0, 0xF7), (0xF8, 0xF9, 0xFF), (0x19, 0x1C, 0x20)),
        (0, (0xE2, 0xE8, 0xF0), (0x1E, 0x29, 0x3B), (0x1E, 0x29, 0x3B), (0xE2, 0xE8, 0xF0)),
    )
    session.wine("reg", "delete", FONT_REPLACEMENTS_KEY, "/f")
    try:
        for light, tip_fill, tip_ink, menu_fill, menu_ink in themes:
            theme = "light" if light else "dark"
            session.wine("reg", "add", PERSONALIZE_KEY, "/v", "AppsUseLightTheme", "/t",
                         "REG_DWORD", "/d", str(light), "/f")
            editor = Editor(session, session.options.folder)
            try:
                editor.wait_shown()
                # The theme shown: the screen behind the canvas is light or dark.
                canvas = dict((name, point) for name, point, _ in FIRST_FRAME)["canvas"]
                def themed(shot):
                    colour = shot.pixel(*editor.screen(canvas))
                    return min(colour) > 0xC0 if light else 0 < max(colour) < 0x50
                check(themed(editor.shown(themed)), f"{theme}: the canvas is not {theme}")
                editor.move(THEME_TOGGLE)
                editor.move((THEME_TOGGLE[0] + 1, THEME_TOGGLE[1]))
                tip = wait_until(lambda: popups(editor), f"{theme}: no tooltip")[0]
                check(tip[2] - tip[0] == tooltip_width,
                      f"{theme}: tooltip {tip[2] - tip[0]} px wide, {tooltip_width} on Linux")
                check_popup(editor, tip, tip_fill, tip_ink, f"{theme} tooltip")

                editor.click(TITLE_BAR)
                wait_until(lambda: not popups(editor), f"{theme}: the tooltip stayed")
                editor.move(TITLE_BAR)
                editor.xdotool("click", 3)
                menu = wait_until(lambda: popups(editor), f"{theme}: no menu on the title")[0]
                check_popup(editor, menu, menu_fill, menu_ink, f"{theme} menu")
                editor.xdotool("key", "Escape")
                wait_until(lambda: not popups(editor), f"{theme}: the menu stayed")
                editor.xdotool("key", "Escape")
                check(editor.close() == 0, f"{theme}: exit code after closing")
            finally:
                editor.kill()
    finally:
        for name, replacement in FONT_REPLACEMENTS.items():
            session.set_string(FONT_REPLACEMENTS_KEY, name, replacement)
        session.wine("reg", "add", PERSONALIZE_KEY, "/v", "AppsUseLightTheme", "/t",
                     "REG_DWORD", "/d", "1", "/f")


def check_popup(editor, rect, fill, ink, what):
    """The popup at rect (screen pixels) lies on fill, near its top left corner
    inside the frame, and its darkest or lightest pixel against it is ink."""
    left, top, right, bottom = rect
    probe = (left + 2, top + 2)
    shot = editor.shown(lambda shot: close_to(shot.pixel(*probe), fill))
    check(close_to(shot.pixel(*probe), fill), f"{what}: {shot.pixel(*probe)} at its corner, "
          f"expected {fill}")
    inside = shot.region(left + 3, top + 3, right - left - 6, bottom - top - 6)
    strongest = max(inside, key=lambda colour: max(abs(a - b) for a, b in zip(colour, fill)))
    check(close_to(strongest, ink, 24), f"{what}: text {strongest}, expected {ink}")


def clipboard_sequence(session):
    result = session.wine(os.path.join(session.options.probe_dir, "korvi_clipboard_reader.exe"),
                          "sequence", cwd=session.options.probe_dir)
    check(result.returncode == 0, "the clipboard reader failed")
    return int(result.stdout.decode().strip())


def case_missing_module(session):
    """Without a loadable module the program ends with 1 and says why, in UTF-8
    also for a folder name beyond ASCII."""
    folder = folder_copy(session, "Korvi Größe")
    module = os.path.join(folder, "data", "app.so")
    for name, spoil in (("missing module", lambda: None),
                        ("module that does not load", lambda: open(module, "wb").write(b"MZ?"))):
        if os.path.exists(module):
            os.remove(module)
        spoil()
        editor = Editor(session, folder)
        try:
            code = editor.process.wait(timeout=START_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure(f"{name}: the program did not end")
        finally:
            editor.kill()
        output = editor.raw_output()
        check(code == 1, f"{name}: exit code {code}, expected 1")
        check(b"Failed to create view controller." in output,
              f"{name}: no report of the failure:\n{editor.output()}")
        try:
            output.decode("utf-8")
        except UnicodeDecodeError as error:
            raise Failure(f"{name}: output not in UTF-8 ({error}):\n{output!r}")
        check("Korvi Größe\\data\\app.so".encode() in output,
              f"{name}: the module's path is not in the report:\n{editor.output()}")


CASES = {
    "prefix": case_prefix,
    "text_widths": case_text_widths,
    "first_frame": case_first_frame,
    "editing": case_editing,
    "closing": case_closing,
    "high_dpi": case_high_dpi,
    "system_theme": case_system_theme,
    "missing_module": case_missing_module,
    "clipboard": case_clipboard,
    "popups": case_popups,
    "resize": case_resize,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--linux-probe", default="")
    parser.add_argument("--linux-module", default="")
    parser.add_argument("--linux-assets", default="")
    parser.add_argument("--required", action="store_true")
    parser.add_argument("case", choices=list(CASES))
    options = parser.parse_args()
    options.build = os.path.abspath(options.build)
    options.work = os.path.abspath(options.work)
    for name in ("linux_probe", "linux_module", "linux_assets"):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    options.folder = os.path.join(options.build, "korvi_designer")
    options.probe_dir = os.path.join(options.build, "probe")

    missing = [tool for tool in ("wine", "wineserver", "Xvfb", "xdotool", "import")
               if shutil.which(tool) is None]
    if not os.path.exists(os.path.join(options.folder, "korvi_designer.exe")):
        missing.append(f"the Windows build ({options.folder}; cmake --preset windows)")
    if missing:
        print(f"{'FAILED' if options.required else 'SKIPPED'}: missing {', '.join(missing)}")
        return 1 if options.required else SKIP
    if options.case != "prefix" and not os.path.exists(
            os.path.join(options.work, "prefix", ".korvi-editor-prefix")):
        print("SKIPPED: the Wine prefix was not set up (the prefix test did not run).")
        return SKIP
    os.makedirs(options.work, exist_ok=True)
    try:
        with Session(options) as session:
            CASES[options.case](session)
    except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
        print(f"FAILED: {error}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
