#!/usr/bin/env python3
"""Runs the cross-built Win32 runner under Wine against the test engine DLL.

The test engine appends one JSON object per engine call to a log; each case starts
the runner with what it needs (a command line, a display DPI, a theme setting,
failure switches for the engine) and checks the log and the exit code.

Usage: wine_runner_test.py --bin DIR --work DIR CASE
  CASE: boot | arguments | startup | dpi | theme | messages | loop | failures |
        resources | window | console | imports | icon
  --bin  the cross build's bin folder (empty: the cross compiler is missing)
  --work folder for the Wine prefix and the logs
Exits 0 when the case passes, 1 when it fails, 77 when it cannot run here.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

SKIP = 77
RUN_TIMEOUT = 60
BOOT_TIMEOUT = 240
# Larger than the biggest window (1920 by 1080 at 144 DPI), which the system would
# otherwise clamp to the screen.
SCREEN = "2560x1600x24"

X11_DRIVER_KEY = r"HKCU\Software\Wine\X11 Driver"
# Under HKEY_CURRENT_USER; the launcher sets them before it starts the runner.
DESKTOP_KEY = r"Control Panel\Desktop"
PERSONALIZE_KEY = r"Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"

WM_DESTROY = 0x0002
WM_CLOSE = 0x0010
WM_FONTCHANGE = 0x001D
WM_KEYDOWN = 0x0100
VK_A = 0x41
SW_SHOWNORMAL = 1
DWMWA_USE_IMMERSIVE_DARK_MODE = 20
PER_MONITOR_AWARE = 2
CS_VREDRAW = 0x0001
CS_HREDRAW = 0x0002
WS_OVERLAPPEDWINDOW = 0x00CF0000
# Added by the system to every top-level window.
WS_CLIPSIBLINGS = 0x04000000
# Added by the system to a window with a sizing frame; the runner asks for no
# extended style (a tool window, for one, would have no taskbar button).
WS_EX_WINDOWEDGE = 0x00000100
APTTYPE_STA = 0
APTTYPE_MAINSTA = 3
NO_APARTMENT = -1
STATUS_DLL_NOT_FOUND = 0xC0000135
ENGINE_DLL = "korvi_engine.dll"
PLUGIN_DLLS = ("korvi_clipboard_image_plugin.dll", "korvi_printing_plugin.dll",
               "korvi_sharing_plugin.dll", "korvi_link_opening_plugin.dll")

PLUGINS = ("KorviClipboardImagePlugin", "KorviPrintingPlugin", "KorviSharingPlugin",
           "KorviLinkOpeningPlugin")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(path):
    """The path as Wine's drive Z: shows the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Log:
    """The calls one run of the runner made into the test engine."""

    def __init__(self, path):
        self.calls = []
        if os.path.exists(path):
            with open(path, encoding="utf-8") as log:
                self.calls = [json.loads(line) for line in log if line.strip()]

    def named(self, call):
        return [entry for entry in self.calls if entry["call"] == call]

    def one(self, call):
        entries = self.named(call)
        check(len(entries) == 1, f"expected one {call}, got {len(entries)}")
        return entries[0]

    def index(self, call, **fields):
        for i, entry in enumerate(self.calls):
            if entry["call"] == call and all(entry.get(k) == v for k, v in fields.items()):
                return i
        raise Failure(f"no {call} {fields or ''} in the log")

    def top_level_messages(self):
        return [e["message"] for e in self.named("KorviViewControllerHandleTopLevelWindowProc")]

    def __str__(self):
        return "\n".join(json.dumps(entry) for entry in self.calls)


class Wine:
    """A Wine session on its own Xvfb display, with the test prefix."""

    def __init__(self, bin_dir, work_dir):
        self.bin_dir = bin_dir
        self.work_dir = work_dir
        self.prefix = os.path.join(work_dir, "prefix")
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        for name in list(self.env):
            if name.startswith("KORVI_TEST_ENGINE_"):
                del self.env[name]
        self.xvfb = None
        self.runs = 0
        self.last_output = ""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        check(number, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        # One server for the whole session, instead of one per program.
        subprocess.run(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return self

    def __exit__(self, *_):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)
        self.xvfb.terminate()
        self.xvfb.wait()

    def wine(self, *args, timeout=RUN_TIMEOUT, env=None, cwd=None):
        # Output goes to files: Wine's background processes inherit pipes and would
        # hold them open long after the program has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(["wine", *args], env=env or self.env,
                                    cwd=cwd or self.work_dir, stdout=out, stderr=err,
                                    timeout=timeout)
            out.seek(0)
            err.seek(0)
            result.stdout, result.stderr = out.read(), err.read()
        return result

    def set_string(self, key, name, value):
        self.wine("reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", value, "/f")

    def run_runner(self, command_line="korvi_designer.exe", dpi=96, light_theme=None, modes=(),
                   cwd=None, while_running=None, **engine):
        """Starts the runner through the launcher with exactly this command line, at
        this display DPI and with "AppsUseLightTheme" as given (None: absent, a
        number: a DWORD, a text: a string value).
        modes: the launcher's modes (console, detached, debugger).
        cwd: the folder of the runner to start (default: the cross build's).
        while_running: called with the log's path while the runner runs.
        engine: settings of the test engine (fail, claim, after_frame, ...).
        Returns the runner's whole exit code and the log."""
        self.runs += 1
        log_path = os.path.join(self.work_dir, "logs", f"run{self.runs}.jsonl")
        os.makedirs(os.path.dirname(log_path), exist_ok=True)
        if os.path.exists(log_path):
            os.remove(log_path)
        env = dict(self.env, KORVI_TEST_ENGINE_LOG=windows_path(log_path))
        for name, value in engine.items():
            env["KORVI_TEST_ENGINE_" + name.upper()] = str(value)
        arguments = ["wine", os.path.join(self.bin_dir, "korvi_launch.exe"),
                     *launcher_settings(dpi, light_theme), *("--" + mode for mode in modes),
                     "korvi_designer.exe", command_line]
        with tempfile.TemporaryFile() as out:
            process = subprocess.Popen(arguments, env=env, cwd=cwd or self.bin_dir, stdout=out,
                                       stderr=subprocess.STDOUT)
            try:
                if while_running:
                    while_running(log_path)
                process.wait(timeout=RUN_TIMEOUT)
            except (subprocess.TimeoutExpired, Failure) as error:
                subprocess.run(["wineserver", "-k"], env=self.env)
                process.wait()
                if isinstance(error, Failure):
                    raise
                raise Failure(f"the runner did not end within {RUN_TIMEOUT} s ({command_line})")
            out.seek(0)
            self.last_output = out.read().decode(errors="replace")
        reported = re.search(r"korvi_launch: exit code 0x([0-9a-f]{8})", self.last_output)
        code = int(reported.group(1), 16) if reported else process.returncode
        return code, Log(log_path)


def launcher_settings(dpi, light_theme):
    settings = ["--dword", DESKTOP_KEY, "LogPixels", str(dpi)]
    if light_theme is None:
        settings += ["--delete", PERSONALIZE_KEY, "AppsUseLightTheme"]
    elif isinstance(light_theme, str):
        settings += ["--string", PERSONALIZE_KEY, "AppsUseLightTheme", light_theme]
    else:
        settings += ["--dword", PERSONALIZE_KEY, "AppsUseLightTheme", str(light_theme)]
    return settings


def expect_clean_close(code, log):
    """Exit code 0 after WM_CLOSE, with the engine gone inside WM_DESTROY, before the
    message loop got the quit message."""
    check(code == 0, f"exit code {code}, expected 0")
    messages = log.top_level_messages()
    check(WM_CLOSE in messages and WM_DESTROY in messages, "close and destroy were not offered")
    destroy = log.index("KorviViewControllerDestroy")
    check(log.index("KorviViewControllerHandleTopLevelWindowProc", message=WM_DESTROY) < destroy,
          "the view controller went before the window was destroyed")
    check(log.one("KorviViewControllerDestroy")["top_is_window"],
          "the view controller went after its top-level window")
    check(destroy < log.index("GetMessageW", result=0),
          "the view controller went after the message loop had ended")


# ---- cases -----------------------------------------------------------------

def case_arguments(wine):
    # %uXXXX is one UTF-16 code unit; U+1F600 is the pair D83D DE00.
    cases = (
        ("a word, two words in quotes, a letter outside ASCII",
         'korvi_designer.exe word "two words" %u00e4', ["word", "two words", "\u00e4"]),
        ("no arguments", "korvi_designer.exe", None),
        ("an unpaired surrogate", "korvi_designer.exe first %ud800 last", ["first", "", "last"]),
        ("a surrogate pair, alone and inside a word",
         "korvi_designer.exe %ud83d%ude00 a%ud83d%ude00b", ["\U0001F600", "a\U0001F600b"]),
        ("a low surrogate alone, a pair in the wrong order, a high surrogate at the end",
         "korvi_designer.exe %ude00 x%ude00%ud83dy z%ud83d ok", ["", "", "", "ok"]),
    )
    for name, command_line, expected in cases:
        code, log = wine.run_runner(command_line, after_frame="close")
        check(code == 0, f"{name}: exit code {code}")
        create = log.one("KorviEngineCreate")
        # Compared as bytes: the UTF-8 form itself is what the engine gets.
        got = create["argv"]
        want = None if expected is None else [a.encode("utf-8").hex() for a in expected]
        check(create["argc"] == len(expected or []), f"{name}: argc {create['argc']}")
        check(got == want, f"{name}: arguments (UTF-8 in hex) {got!r}, expected {want!r}")
        check(create["assets_path"] == "data\\assets"
              and create["icu_data_path"] == "data\\icudtl.dat"
              and create["module_path"] == "data\\app.so", f"{name}: project paths {create}")
        check(create["entrypoint"] == "" and create["settings0"] == 0
              and create["settings3"] == 0, f"{name}: entry point or settings {create}")


def case_startup(wine):
    # The window is maximized while hidden: only a show command that restores the
    # normal state shows it normally.
    code, log = wine.run_runner(after_frame="activate,close", before_reveal="maximize")
    expect_clean_close(code, log)
    order = ["KorviEngineCreate", "KorviViewControllerCreate", "KorviViewControllerGetView"]
    for plugin in PLUGINS:
        order += [("KorviEngineGetPluginRegistrar", {"name": plugin}),
                  ("KorviPluginRegistrarGetMessenger", {"registrar": plugin}),
                  ("KorviMessengerSetMessageHandler",
                   {"channel": plugin + "Register"})]
    order += ["KorviViewGetNativeWindow", "KorviEngineSetNextFrameCallback",
              "KorviViewControllerForceRedraw", "frame", "after_frame_callback"]
    positions = []
    for step in order:
        call, fields = step if isinstance(step, tuple) else (step, {})
        positions.append(log.index(call, **fields))
    check(positions == sorted(positions), f"start-up order {positions}\n{log}")
    check(len(log.named("KorviEngineGetPluginRegistrar")) == len(PLUGINS),
          "plug-in registrars asked for more than once")

    redraw = log.one("KorviViewControllerForceRedraw")
    frame = log.named("frame")[0]
    for when, entry in (("at the redraw", redraw), ("at the frame", frame)):
        check(not entry["visible"], f"the window is visible {when}")
        check(entry["child_parent_is_top"], f"the view is not embedded {when}")
        check(entry["child"] == entry["client"], f"the view does not fill the client area {when}")
    check(frame["focus_is_child"], "the view does not have the focus")
    shown = log.one("after_frame_callback")
    check(shown["visible"] and shown["show_cmd"] == SW_SHOWNORMAL and not shown["zoomed"]
          and not shown["iconic"] and shown["active"] and shown["window"] == frame["window"],
          f"not shown normally and active after the frame: {shown}")
    check(len(log.named("frame")) == 1, "more than one frame for one redraw")

    window = log.one("window_class")
    expected = {"title": "korvi_designer", "class": "ENGINE_RUNNER_WIN32_WINDOW", "found": True,
                "class_style": CS_HREDRAW | CS_VREDRAW, "icon_is_101": True,
                "cursor_is_arrow": True, "background": 0, "menu": False, "class_extra": 0,
                "window_extra": 0, "instance_is_exe": True,
                "style": WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, "ex_style": WS_EX_WINDOWEDGE}
    got = {key: window[key] for key in expected}
    check(got == expected, f"window and class {got}, expected {expected}")

    # The window object has its handle from WM_NCCREATE on: what it answers while
    # the window is still being created is the window's own.
    created = [entry for entry in log.named("during_creation")
               if entry["class"] == "ENGINE_RUNNER_WIN32_WINDOW"]
    check(len(created) == 1 and created[0]["title"] == "korvi_designer"
          and created[0]["length"] == len("korvi_designer"),
          f"a message during creation did not reach the window: {created}")

    scaling = log.named("EnableNonClientDpiScaling")
    check(len(scaling) == 1 and scaling[0]["in_nccreate"],
          f"EnableNonClientDpiScaling not called once inside WM_NCCREATE: {scaling}")

    check(log.one("KorviEngineCreate")["apartment"] in (APTTYPE_STA, APTTYPE_MAINSTA),
          "COM is not initialised as a single-threaded apartment")
    check(log.one("process_detach")["apartment"] == NO_APARTMENT,
          "COM is still initialised when the process ends")

    away, back = log.one("other_active"), log.one("after_activate")
    check(away["other_is_active"] and not away["focus_is_child"], f"another window: {away}")
    check(back["top_is_active"] and back["focus_is_child"],
          f"the view has no focus when the window is activated again: {back}")


def case_dpi(wine):
    cases = ((96, [10, 10, 1290, 730]), (120, [12, 12, 1612, 912]), (144, [15, 15, 1935, 1095]))
    for dpi, window in cases:
        code, log = wine.run_runner(dpi=dpi, after_frame="close")
        check(code == 0, f"{dpi} DPI: exit code {code}")
        reported = log.one("KorviGetDpiForMonitor")
        check(reported["dpi"] == dpi, f"{dpi} DPI: the engine reported {reported['dpi']}")
        frame = log.named("frame")[0]
        check(reported["monitor"] != 0 and reported["monitor"] == frame["monitor"],
              f"{dpi} DPI: asked for monitor {reported['monitor']:#x}, the window is on "
              f"{frame['monitor']:#x}")
        check(reported["dpi_awareness"] == PER_MONITOR_AWARE,
              f"{dpi} DPI: the process is not per-monitor DPI aware")
        check(frame["window"] == window, f"{dpi} DPI: window {frame['window']}, expected {window}")
        view = log.one("KorviViewControllerCreate")
        client = frame["client"]
        check([view["width"], view["height"]] == [client[2] - client[0], client[3] - client[1]],
              f"{dpi} DPI: view {view['width']}x{view['height']} for client {client}")


def case_theme(wine):
    def title_bar_calls(log):
        calls = log.named("DwmSetWindowAttribute")
        for call in calls:
            check(call["attribute"] == DWMWA_USE_IMMERSIVE_DARK_MODE and call["size"] == 4,
                  f"unexpected title-bar call {call}")
        return [call["value"] for call in calls]

    cases = (("dark (0)", 0, [1]), ("light (1)", 1, [0]), ("another value (2)", 2, [0]),
             ("absent", None, []), ("a string", "0", []))
    for name, setting, expected in cases:
        code, log = wine.run_runner(light_theme=setting, after_frame="close")
        check(code == 0, f"{name}: exit code {code}")
        check(title_bar_calls(log) == expected,
              f"{name}: dark mode set to {title_bar_calls(log)}, expected {expected}")
        if expected:
            first = log.index("DwmSetWindowAttribute")
            check(first < log.index("KorviEngineCreate") and not log.calls[first]["visible"],
                  f"{name}: the theme was not applied to the hidden window before the engine")

    # The system's colours change while the window is up.
    code, log = wine.run_runner(light_theme=1, after_frame="colorchange:0,colorchange:none,close")
    check(code == 0, f"colour change: exit code {code}")
    check(title_bar_calls(log) == [0, 1],
          f"colour change: dark mode set to {title_bar_calls(log)}, expected [0, 1]")


def case_messages(wine):
    code, log = wine.run_runner(
        after_frame="fontchange,dpichanged,resize,getmessage_error,close")
    expect_clean_close(code, log)
    check(log.index("GetMessageW", result=-1)
          < log.index("KorviViewControllerHandleTopLevelWindowProc", message=WM_CLOSE),
          "the message loop ended when GetMessageW failed")
    check(len(log.named("KorviEngineReloadSystemFonts")) == 1, "fonts not reloaded once")
    check(log.index("KorviViewControllerHandleTopLevelWindowProc", message=WM_FONTCHANGE)
          < log.index("KorviEngineReloadSystemFonts"), "fonts reloaded before the engine saw it")
    moved = log.one("after_dpichanged")
    check(moved["window"] == [100, 50, 1100, 650],
          f"the window did not take the suggested rectangle: {moved['window']}")
    check(moved["other_was_active_above"] and moved["other_is_active"]
          and moved["other_is_above"],
          f"the DPI change activated or raised the window: {moved}")
    resized = log.one("after_resize")
    check(resized["child"] == resized["client"], f"the view does not follow a resize: {resized}")

    # A message the engine handles goes no further.
    code, log = wine.run_runner(after_frame="fontchange,close", claim=WM_FONTCHANGE)
    check(code == 0, f"claimed message: exit code {code}")
    check(not log.named("KorviEngineReloadSystemFonts"),
          "fonts reloaded for a message the engine handled")


def case_loop(wine):
    # The loop takes every message of the thread, not only its window's, and
    # translates key presses into characters.
    code, log = wine.run_runner(after_frame="elsewhere,keydown,close")
    expect_clean_close(code, log)
    # Both were posted before the key press and the close; a loop that asks only
    # for its window's messages could still get them once the window is gone.
    close = log.index("KorviViewControllerHandleTopLevelWindowProc", message=WM_CLOSE)
    for call, what in (("thread_message", "take the thread's own message"),
                       ("engine_window_message", "dispatch the message to another window")):
        entries = log.named(call)
        check(len(entries) == 1 and entries[0]["mark"] and log.index(call) < close,
              f"the loop did not {what} while the window was up\n{log}")
    keys = log.named("view_keydown")
    check(len(keys) == 1 and keys[0]["key"] == VK_A, f"the key press did not arrive: {keys}")
    chars = log.named("view_char")
    check([entry["char"] for entry in chars] == [ord("a")],
          f"the key press gave the characters {chars}, expected one 'a'")
    check(log.index("view_keydown") < log.index("view_char") < close,
          f"the character came out of order\n{log}")


def case_failures(wine):
    for what in ("engine", "view"):
        code, log = wine.run_runner(fail=what, after_frame="close")
        check(code == 1, f"failed {what}: exit code {code}, expected 1")
        check(len(log.named("KorviEngineCreate")) == 1, f"failed {what}: engine not asked for")
        views = log.named("KorviViewControllerCreate")
        if what == "engine":
            check(not views, f"failed engine: a view was asked for without an engine")
        else:
            check(len(views) == 1 and views[0]["engine"], f"failed view: {views}")
        check(not log.named("KorviEngineGetPluginRegistrar") and not log.named("frame"),
              f"failed {what}: went on after the failure\n{log}")
        check(log.one("process_detach")["apartment"] in (APTTYPE_STA, APTTYPE_MAINSTA),
              f"failed {what}: COM was uninitialised without a message loop")
        # Wine hands the launcher's output handles down to the runner.
        check("Failed to create view controller." in wine.last_output,
              f"failed {what}: the engine client reported nothing")


def case_resources(wine):
    result = wine.wine("korvi_resource_probe.exe", "korvi_designer.exe", cwd=wine.bin_dir)
    check(result.returncode == 0, f"probe failed: {result.stderr.decode(errors='replace')}")
    resources = json.loads(result.stdout.decode("utf-8"))

    icons = resources["icons"]
    check(icons is not None, "no icon group 101")
    check(sorted(icon["size"] for icon in icons) == [16, 24, 32, 48, 64, 128, 256],
          f"icon sizes {icons}")
    for icon in icons:
        check(icon["group_bits"] == 32 and icon["image_bits"] == 32
              and icon["image_width"] == icon["size"], f"icon image {icon}")

    version = resources["version"]
    check(version is not None, "no version resource")
    check(version.get("file") == [1, 54, 0, 54] and version.get("product") == [1, 54, 0, 54],
          f"numeric version {version}")
    for key, value in (("FileVersion", "1.54.0+54"), ("ProductVersion", "1.54.0+54"),
                       ("FileDescription", "korvi_designer"), ("InternalName", "korvi_designer"),
                       ("ProductName", "korvi_designer"),
                       ("OriginalFilename", "korvi_designer.exe")):
        check(version.get(key) == value, f"version {key} = {version.get(key)!r}")

    manifest = resources["manifest"]
    check(manifest is not None, "no application manifest")
    root = ElementTree.fromstring(manifest)
    level = root.find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
    check(level is not None and level.get("level") == "asInvoker"
          and level.get("uiAccess") == "false", "execution level")
    awareness = root.find(".//{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
    check(awareness is not None and awareness.text == "PerMonitorV2", "DPI awareness")
    supported = [os_.get("Id") for os_ in
                 root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
    check(supported == ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"], f"supported OS {supported}")


def case_window(wine):
    result = wine.wine("korvi_window_checks.exe", cwd=wine.bin_dir)
    output = result.stdout.decode(errors="replace")
    check(result.returncode == 0 and "ok " in output,
          f"window checks failed ({result.returncode}):\n{output}")


def case_console(wine):
    cases = (
        # name, launcher modes, console, parent's console, output that reaches it
        ("from a command prompt", ("console", "detached"), True, True, ()),
        ("without a console", ("detached",), False, False, ()),
        ("without a console, under a debugger", ("detached", "debugger"), True, False,
         ("runner_stdout", "runner_stderr", "engine_stdout", "engine_stderr")),
    )
    streams = ("runner_stdout", "runner_stderr", "engine_stdout", "engine_stderr")
    for name, modes, console, parent, shown in cases:
        code, log = wine.run_runner(modes=modes, console="probe", after_frame="close")
        check(code == 0, f"{name}: exit code {code:#x}")
        probe = log.one("console")
        check(probe["own_runtime"], f"{name}: the test engine shares the runner's C runtime")
        check(probe["console"] == console and probe["parent_line"] == parent,
              f"{name}: console {probe['console']}, the parent's {probe['parent_line']}, "
              f"expected {console}, {parent}")
        if shown:
            got = [stream for stream in streams if probe[stream]]
            check(got == list(shown), f"{name}: the console shows {got}, expected {list(shown)}")


def case_imports(wine):
    folder = os.path.join(wine.work_dir, "missing")
    for missing in (ENGINE_DLL, *PLUGIN_DLLS):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name in ("korvi_designer.exe", ENGINE_DLL, *PLUGIN_DLLS):
            if name != missing:
                shutil.copy(os.path.join(wine.bin_dir, name), folder)
        code, log = wine.run_runner(cwd=folder, after_frame="close")
        check(code == STATUS_DLL_NOT_FOUND, f"without {missing}: exit code {code:#x}")
        check(not log.calls, f"without {missing}: the process ran\n{log}")


def window_icon(display, title):
    """The _NET_WM_ICON images of the X window with this title: {size: [ARGB...]}."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=display, capture_output=True,
                          text=True, check=True).stdout
    found = re.search(r"^\s*(0x[0-9a-f]+) \"" + re.escape(title) + r"\"", tree, re.M)
    check(found, f"no X window named {title}")
    values = subprocess.run(["xprop", "-id", found.group(1), "-notype", "32c", "_NET_WM_ICON"],
                            env=display, capture_output=True, text=True, check=True).stdout
    numbers = [int(n) for n in re.findall(r"\d+", values.partition("=")[2])]
    icons = {}
    while len(numbers) >= 2:
        width, height = numbers[0], numbers[1]
        icons[width] = numbers[2:2 + width * height]
        numbers = numbers[2 + width * height:]
    return icons


def resource_icon(image):
    """The resource's image as ARGB values, rows from the top."""
    data = bytes.fromhex(image["bgra"])
    size = image["size"]
    rows = [data[y * size * 4:(y + 1) * size * 4] for y in range(size)][::-1]
    return [b | g << 8 | r << 16 | a << 24
            for row in rows for b, g, r, a in zip(*[iter(row)] * 4)]


def case_icon(wine):
    result = wine.wine("korvi_resource_probe.exe", "korvi_designer.exe", cwd=wine.bin_dir)
    check(result.returncode == 0, "probe failed")
    images = {icon["size"]: icon for icon in json.loads(result.stdout.decode())["icons"]}
    release = os.path.join(wine.work_dir, "release")
    if os.path.exists(release):
        os.remove(release)
    shown = {}

    def look(log_path):
        deadline = time.monotonic() + RUN_TIMEOUT
        while not Log(log_path).named("holding"):
            check(time.monotonic() < deadline, "the runner's window did not come up")
            time.sleep(0.1)
        try:
            shown.update(window_icon(wine.env, "korvi_designer"))
        finally:
            open(release, "w").close()

    code, _ = wine.run_runner(after_frame="hold,close", release=windows_path(release),
                              while_running=look)
    check(code == 0, f"exit code {code:#x}")
    for size in (32, 16):
        check(size in shown, f"no {size} px icon on the window: {sorted(shown)}")
        check(shown[size] == resource_icon(images[size]),
              f"the window's {size} px icon is not the resource's")


CASES = {
    "arguments": case_arguments,
    "startup": case_startup,
    "dpi": case_dpi,
    "theme": case_theme,
    "messages": case_messages,
    "loop": case_loop,
    "failures": case_failures,
    "resources": case_resources,
    "window": case_window,
    "console": case_console,
    "imports": case_imports,
    "icon": case_icon,
}


def boot(wine):
    marker = os.path.join(wine.prefix, ".korvi-booted")
    if os.path.exists(marker):
        return
    shutil.rmtree(wine.prefix, ignore_errors=True)
    result = wine.wine("wineboot", "-i", timeout=BOOT_TIMEOUT)
    subprocess.run(["wineserver", "-w"], env=wine.env, timeout=BOOT_TIMEOUT)
    check(result.returncode == 0, f"wineboot failed: {result.stderr.decode(errors='replace')}")
    # Without a window manager, a managed window's hiding waits for one, seconds long.
    wine.set_string(X11_DRIVER_KEY, "Managed", "N")
    open(marker, "w").close()


def missing_tools(bin_dir):
    if not bin_dir:
        return "the mingw-w64 cross compiler (x86_64-w64-mingw32-g++) is not installed"
    for tool in ("wine", "wineserver", "Xvfb"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default="")
    parser.add_argument("--work", required=True)
    parser.add_argument("case", choices=["boot", *CASES])
    options = parser.parse_args()

    missing = missing_tools(options.bin)
    if missing:
        print(f"SKIPPED: {missing}; the Win32 runner tests need mingw-w64, Wine and Xvfb.")
        return SKIP
    if options.case != "boot" and not os.path.exists(
            os.path.join(options.work, "prefix", ".korvi-booted")):
        print("SKIPPED: the Wine prefix was not set up (the boot test did not run).")
        return SKIP

    if options.case != "boot" and not os.path.exists(
            os.path.join(options.bin, "korvi_designer.exe")):
        print(f"FAILED: korvi_designer.exe is not built in {options.bin}")
        return 1
    os.makedirs(options.work, exist_ok=True)
    try:
        with Wine(os.path.abspath(options.bin), os.path.abspath(options.work)) as wine:
            try:
                if options.case == "boot":
                    boot(wine)
                else:
                    CASES[options.case](wine)
            finally:
                if wine.last_output.strip():
                    print("output of the last run:\n" + wine.last_output)
    except (Failure, subprocess.TimeoutExpired) as error:
        print(f"FAILED: {error}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
