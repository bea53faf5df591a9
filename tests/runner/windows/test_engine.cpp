// A stand-in for the engine host library, for testing the Win32 runner. It logs
// every call with its arguments, makes a plain child window as the view, reports
// a frame by a posted message, and does what the test asks through environment
// variables:
//   KORVI_TEST_ENGINE_LOG         file the call log is appended to (no log without it)
//   KORVI_TEST_ENGINE_FAIL        "engine" or "view": that creation fails
//   KORVI_TEST_ENGINE_CLAIM       a message number the engine handles itself (result 0)
//   KORVI_TEST_ENGINE_AFTER_FRAME comma-separated steps run after the first frame:
//                                 fontchange, colorchange:N (AppsUseLightTheme = N,
//                                 "none" removes it), activate, dpichanged, resize,
//                                 getmessage_error (the runner's next GetMessageW
//                                 fails with -1), elsewhere (post a thread message
//                                 and a message to a window of the engine's own),
//                                 keydown (post a key press to the view; the
//                                 steps after it go on once the view has it),
//                                 hold (wait until the file
//                                 KORVI_TEST_ENGINE_RELEASE exists, at most 30 s),
//                                 close
//   KORVI_TEST_ENGINE_BEFORE_REVEAL "maximize": the hidden window is maximized and
//                                 hidden again before the first frame is reported
//   KORVI_TEST_ENGINE_CONSOLE     "probe": at engine creation, write a line through
//                                 the runner's and the engine's own C runtime to
//                                 each of stdout and stderr and log which of them
//                                 the process's console shows
//
// The engine is linked against a C runtime of its own (not the runner's), as an
// engine built by another toolchain is, so that its output streams are its own.
#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellscalingapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "call_log.h"
#include "korvi_engine.h"

struct KorviPluginRegistrar_ {
  KorviEngineRef engine;
  std::string name;
};

struct KorviMessenger_ {
  std::map<std::string, KorviMessageHandler> handlers;
};

struct KorviEngine_ {
  std::map<std::string, KorviPluginRegistrar_> registrars;
  KorviMessenger_ messenger;
  KorviVoidCallback nextFrame = nullptr;
  void* nextFrameData = nullptr;
  int frames = 0;
};

struct KorviView_ {
  HWND window = nullptr;
};

struct KorviViewController_ {
  KorviEngineRef engine;
  KorviView_ view;
};

namespace {

constexpr UINT kFrameMessage = WM_APP + 1;
// Posted to the view to run the steps from the one in wparam on.
constexpr UINT kResumeStepsMessage = WM_APP + 2;
// Posted to the thread and to the engine's own window by the "elsewhere" step.
constexpr UINT kElsewhereMessage = WM_APP + 3;
constexpr WPARAM kElsewhereMark = 0x4B56;
constexpr wchar_t kViewClass[] = L"KORVI_TEST_ENGINE_VIEW";
constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

HMODULE g_module = nullptr;

std::string Env(const char* name) {
  char value[512];
  const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof(value));
  return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

int Awareness() {
  return static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()));
}

RECT WindowRect(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  return rect;
}

RECT ClientRect(HWND window) {
  RECT rect = {};
  ::GetClientRect(window, &rect);
  return rect;
}

// The child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child) {
  RECT rect = WindowRect(child);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LogLine& Geometry(LogLine& line, HWND top, HWND child) {
  return line.Rect("window", WindowRect(top))
      .Rect("client", ClientRect(top))
      .Rect("child", ChildRect(child))
      .Bool("child_parent_is_top", ::GetParent(child) == top)
      .Bool("visible", ::IsWindowVisible(top) != 0);
}

void SetLightTheme(const std::string& value) {
  if (value == "none") {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
    return;
  }
  const DWORD light = static_cast<DWORD>(std::stoul(value));
  ::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &light,
                    sizeof(light));
}

// Another top-level window of the process, activated, so that a step can see
// whether the runner's window takes the activation or the top of the z-order.
HWND OpenOtherWindow() {
  WNDCLASSW otherClass = {};
  otherClass.lpfnWndProc = ::DefWindowProcW;
  otherClass.hInstance = g_module;
  otherClass.lpszClassName = L"KORVI_TEST_ENGINE_OTHER";
  ::RegisterClassW(&otherClass);
  HWND other = ::CreateWindowExW(0, otherClass.lpszClassName, L"other",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 320, 240, nullptr,
                                 nullptr, g_module, nullptr);
  ::SetForegroundWindow(other);
  ::SetActiveWindow(other);
  return other;
}

bool Above(HWND upper, HWND lower) {
  for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next != nullptr;
       next = ::GetWindow(next, GW_HWNDNEXT)) {
    if (next == lower) return true;
  }
  return false;
}

// The runner's window and its class as the system has them.
void LogWindowClass(HWND top) {
  wchar_t title[256] = {};
  ::GetWindowTextW(top, title, 256);
  wchar_t className[256] = {};
  ::GetClassNameW(top, className, 256);
  HMODULE exe = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  const bool found = ::GetClassInfoExW(exe, className, &info) != 0;
  const auto classIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(top, GCLP_HICON));
  const auto classCursor = reinterpret_cast<HCURSOR>(::GetClassLongPtrW(top, GCLP_HCURSOR));
  LogLine("window_class")
      .Text("title", title)
      .Text("class", className)
      .Bool("found", found)
      .Int("class_style", static_cast<int64_t>(::GetClassLongPtrW(top, GCL_STYLE)))
      .Bool("icon_is_101", classIcon != nullptr &&
                               classIcon == ::LoadIconW(exe, MAKEINTRESOURCEW(101)))
      .Bool("cursor_is_arrow", classCursor != nullptr &&
                                   classCursor == ::LoadCursorW(nullptr, IDC_ARROW))
      .Int("background", static_cast<int64_t>(::GetClassLongPtrW(top, GCLP_HBRBACKGROUND)))
      .Bool("menu", found && info.lpszMenuName != nullptr)
      .Int("class_extra", info.cbClsExtra)
      .Int("window_extra", info.cbWndExtra)
      .Bool("instance_is_exe", info.hInstance == exe)
      .Int("style", static_cast<int64_t>(static_cast<DWORD>(::GetWindowLongW(top, GWL_STYLE))))
      .Int("ex_style",
           static_cast<int64_t>(static_cast<DWORD>(::GetWindowLongW(top, GWL_EXSTYLE))))
      .Write();
}

bool g_failNextGetMessage = false;
// The step that the view's resumption runs next.
size_t g_resumeAt = 0;

LRESULT CALLBACK EngineWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kElsewhereMessage) {
    LogLine("engine_window_message").Bool("mark", wparam == kElsewhereMark).Write();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window of the engine's, as an engine has for its own tasks:
// neither the runner's window nor one of its children.
HWND EngineWindow() {
  static HWND window = [] {
    WNDCLASSW engineClass = {};
    engineClass.lpfnWndProc = EngineWindowProc;
    engineClass.hInstance = g_module;
    engineClass.lpszClassName = L"KORVI_TEST_ENGINE_TASKS";
    ::RegisterClassW(&engineClass);
    return ::CreateWindowExW(0, engineClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                             nullptr, g_module, nullptr);
  }();
  return window;
}

// The steps a test asks for once the window is up, from the one numbered first on.
void RunAfterFrameSteps(HWND top, HWND child, size_t first = 0) {
  const std::vector<std::string> steps = Split(Env("KORVI_TEST_ENGINE_AFTER_FRAME"), ',');
  for (size_t index = first; index < steps.size(); ++index) {
    const std::string& step = steps[index];
    LogLine("step").Text("name", step).Write();
    if (step == "fontchange") {
      ::SendMessageW(top, WM_FONTCHANGE, 0, 0);
    } else if (step.rfind("colorchange:", 0) == 0) {
      SetLightTheme(step.substr(std::strlen("colorchange:")));
      ::SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    } else if (step == "activate") {
      HWND other = OpenOtherWindow();
      LogLine("other_active")
          .Bool("other_is_active", ::GetActiveWindow() == other)
          .Bool("focus_is_child", ::GetFocus() == child)
          .Write();
      ::SetForegroundWindow(top);
      ::SetActiveWindow(top);
      LogLine("after_activate")
          .Bool("top_is_active", ::GetActiveWindow() == top)
          .Bool("focus_is_child", ::GetFocus() == child)
          .Write();
      ::DestroyWindow(other);
    } else if (step == "dpichanged") {
      HWND other = OpenOtherWindow();
      const bool before = ::GetActiveWindow() == other && Above(other, top);
      RECT suggested = {100, 50, 1100, 650};
      ::SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
      LogLine line("after_dpichanged");
      Geometry(line, top, child)
          .Bool("other_was_active_above", before)
          .Bool("other_is_active", ::GetActiveWindow() == other)
          .Bool("other_is_above", Above(other, top))
          .Write();
      ::DestroyWindow(other);
    } else if (step == "getmessage_error") {
      g_failNextGetMessage = true;
    } else if (step == "elsewhere") {
      ::PostThreadMessageW(::GetCurrentThreadId(), kElsewhereMessage, kElsewhereMark, 0);
      ::PostMessageW(EngineWindow(), kElsewhereMessage, kElsewhereMark, 0);
    } else if (step == "keydown") {
      // The view resumes the steps when the key reaches it: a character that the
      // loop's translation posts is queued before that.
      const UINT scanCode = ::MapVirtualKeyW('A', MAPVK_VK_TO_VSC);
      ::PostMessageW(child, WM_KEYDOWN, 'A', static_cast<LPARAM>(1 | (scanCode << 16)));
      g_resumeAt = index + 1;
      return;
    } else if (step == "hold") {
      // The test looks at the window from outside meanwhile.
      const std::string release = Env("KORVI_TEST_ENGINE_RELEASE");
      LogLine("holding").Write();
      for (int i = 0; i < 600 && ::GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES;
           ++i) {
        ::Sleep(50);
      }
    } else if (step == "resize") {
      ::SetWindowPos(top, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      LogLine line("after_resize");
      Geometry(line, top, child).Write();
    } else if (step == "close") {
      ::PostMessageW(top, WM_CLOSE, 0, 0);
    }
  }
}

void ReportFrame(KorviEngineRef engine, HWND child) {
  ++engine->frames;
  HWND top = ::GetAncestor(child, GA_ROOT);
  {
    LogLine line("frame");
    line.Int("number", engine->frames)
        .Bool("callback", engine->nextFrame != nullptr)
        .Int("monitor",
             reinterpret_cast<intptr_t>(::MonitorFromWindow(top, MONITOR_DEFAULTTONULL)));
    Geometry(line, top, child).Bool("focus_is_child", ::GetFocus() == child).Write();
  }
  if (engine->frames == 1) {
    LogWindowClass(top);
  }
  KorviVoidCallback callback = engine->nextFrame;
  engine->nextFrame = nullptr;
  if (callback == nullptr) {
    return;
  }
  if (Env("KORVI_TEST_ENGINE_BEFORE_REVEAL") == "maximize") {
    // A show command that keeps the window's state (SW_SHOW) now shows it maximized.
    ::ShowWindow(top, SW_MAXIMIZE);
    ::ShowWindow(top, SW_HIDE);
  }
  callback(engine->nextFrameData);
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  ::GetWindowPlacement(top, &placement);
  LogLine("after_frame_callback")
      .Bool("visible", ::IsWindowVisible(top) != 0)
      .Int("show_cmd", placement.showCmd)
      .Bool("zoomed", ::IsZoomed(top) != 0)
      .Bool("iconic", ::IsIconic(top) != 0)
      .Bool("active", ::GetActiveWindow() == top)
      .Rect("window", WindowRect(top))
      .Write();
  if (engine->frames == 1) {
    RunAfterFrameSteps(top, child);
  }
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kFrameMessage) {
    ReportFrame(reinterpret_cast<KorviEngineRef>(lparam), window);
    return 0;
  }
  if (message == WM_KEYDOWN) {
    LogLine("view_keydown").Int("key", static_cast<int64_t>(wparam)).Write();
    ::PostMessageW(window, kResumeStepsMessage, 0, 0);
    return 0;
  }
  if (message == WM_CHAR) {
    LogLine("view_char").Int("char", static_cast<int64_t>(wparam)).Write();
    return 0;
  }
  if (message == kResumeStepsMessage) {
    RunAfterFrameSteps(::GetAncestor(window, GA_ROOT), window, g_resumeAt);
    return 0;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    HBRUSH brush = ::CreateSolidBrush(RGB(0xF5, 0xF5, 0xF5));
    ::FillRect(dc, &paint.rcPaint, brush);
    ::DeleteObject(brush);
    ::EndPaint(window, &paint);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// ---- The runner's title-bar call, seen through its import table ----

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
DwmSetWindowAttributeFn g_realDwmSetWindowAttribute = nullptr;

HRESULT WINAPI LoggedDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size) {
  LogLine line("DwmSetWindowAttribute");
  line.Int("attribute", attribute).Int("size", size);
  if (size == sizeof(DWORD) && data != nullptr) {
    line.Int("value", *static_cast<const DWORD*>(data));
  }
  line.Bool("visible", ::IsWindowVisible(window) != 0).Write();
  return g_realDwmSetWindowAttribute(window, attribute, data, size);
}

// Points the executable's import of dll!function at replacement; returns the old target.
void* PatchImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) {
    return nullptr;
  }
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name != 0; ++import) {
    if (_stricmp(reinterpret_cast<const char*>(base + import->Name), dll) != 0 ||
        import->OriginalFirstThunk == 0) {
      continue;
    }
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        continue;
      }
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) {
        continue;
      }
      DWORD protection = 0;
      ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE,
                       &protection);
      void* original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
      return original;
    }
  }
  return nullptr;
}

// ---- The message loop: GetMessageW fails once when a step asks ----

using GetMessageWFn = BOOL(WINAPI*)(LPMSG, HWND, UINT, UINT);
GetMessageWFn g_realGetMessageW = nullptr;

BOOL WINAPI TestGetMessageW(LPMSG message, HWND window, UINT first, UINT last) {
  if (g_failNextGetMessage) {
    g_failNextGetMessage = false;
    LogLine("GetMessageW").Int("result", -1).Write();
    ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  const BOOL result = g_realGetMessageW(message, window, first, last);
  if (result == 0) {
    LogLine("GetMessageW").Int("result", 0).Write();
  } else if (result > 0 && message->hwnd == nullptr && message->message == kElsewhereMessage) {
    LogLine("thread_message").Bool("mark", message->wParam == kElsewhereMark).Write();
  }
  return result;
}

// ---- EnableNonClientDpiScaling, looked up by the runner at run time ----

using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
EnableNonClientDpiScalingFn g_realEnableNonClientDpiScaling = nullptr;
using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
GetProcAddressFn g_realGetProcAddress = nullptr;
using CreateWindowExWFn = HWND(WINAPI*)(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND,
                                        HMENU, HINSTANCE, LPVOID);
CreateWindowExWFn g_realCreateWindowExW = nullptr;
// The window whose WM_NCCREATE the runner's window procedure is handling.
HWND g_inNcCreate = nullptr;

BOOL WINAPI LoggedEnableNonClientDpiScaling(HWND window) {
  LogLine("EnableNonClientDpiScaling")
      .Bool("in_nccreate", window != nullptr && window == g_inNcCreate)
      .Write();
  return g_realEnableNonClientDpiScaling(window);
}

FARPROC WINAPI TestGetProcAddress(HMODULE module, LPCSTR name) {
  FARPROC found = g_realGetProcAddress(module, name);
  if (found != nullptr && !IS_INTRESOURCE(name) &&
      std::strcmp(name, "EnableNonClientDpiScaling") == 0) {
    g_realEnableNonClientDpiScaling =
        reinterpret_cast<EnableNonClientDpiScalingFn>(reinterpret_cast<void (*)()>(found));
    return reinterpret_cast<FARPROC>(
        reinterpret_cast<void (*)()>(&LoggedEnableNonClientDpiScaling));
  }
  return found;
}

LRESULT CALLBACK BeforeWindowProc(int code, WPARAM wparam, LPARAM lparam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && message->message == WM_NCCREATE) {
    g_inNcCreate = message->hwnd;
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK AfterWindowProc(int code, WPARAM wparam, LPARAM lparam) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
  if (code == HC_ACTION && message->message == WM_NCCREATE && message->hwnd == g_inNcCreate) {
    // A message sent while the window is still being created, answered by the
    // window object through the default procedure with the handle it keeps.
    wchar_t className[256] = {};
    ::GetClassNameW(message->hwnd, className, 256);
    wchar_t title[256] = {};
    const LRESULT length = ::SendMessageW(message->hwnd, WM_GETTEXT, 256,
                                          reinterpret_cast<LPARAM>(title));
    LogLine("during_creation")
        .Text("class", className)
        .Int("length", static_cast<int64_t>(length))
        .Text("title", title)
        .Write();
    g_inNcCreate = nullptr;
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

HWND WINAPI TestCreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x,
                                int y, int width, int height, HWND parent, HMENU menu,
                                HINSTANCE instance, LPVOID parameter) {
  const DWORD thread = ::GetCurrentThreadId();
  HHOOK before = ::SetWindowsHookExW(WH_CALLWNDPROC, BeforeWindowProc, nullptr, thread);
  HHOOK after = ::SetWindowsHookExW(WH_CALLWNDPROCRET, AfterWindowProc, nullptr, thread);
  HWND window = g_realCreateWindowExW(exStyle, className, title, style, x, y, width, height, parent,
                                      menu, instance, parameter);
  ::UnhookWindowsHookEx(before);
  ::UnhookWindowsHookEx(after);
  return window;
}

template <typename Fn>
void Hook(const char* dll, const char* function, Fn replacement, Fn* original) {
  void* old = PatchImport(::GetModuleHandleW(nullptr), dll, function,
                          reinterpret_cast<void*>(replacement));
  *original = reinterpret_cast<Fn>(old);
  LogLine("hook").Text("function", function).Bool("patched", old != nullptr).Write();
}

void HookRunnerCalls() {
  Hook("dwmapi.dll", "DwmSetWindowAttribute", &LoggedDwmSetWindowAttribute,
       &g_realDwmSetWindowAttribute);
  Hook("user32.dll", "GetMessageW", &TestGetMessageW, &g_realGetMessageW);
  Hook("user32.dll", "CreateWindowExW", &TestCreateWindowExW, &g_realCreateWindowExW);
  Hook("kernel32.dll", "GetProcAddress", &TestGetProcAddress, &g_realGetProcAddress);
}

// The COM apartment of the calling thread: 0 single-threaded, 1 multi-threaded,
// 3 the main single-threaded one, -1 none.
int Apartment() {
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  return SUCCEEDED(::CoGetApartmentType(&type, &qualifier)) ? static_cast<int>(type) : -1;
}

// ---- The console, and whose output reaches it ----

// The text of the process's console, or false when the process has none.
bool ConsoleText(std::wstring* text) {
  HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  const bool ok = ::GetConsoleScreenBufferInfo(console, &info) != 0;
  if (ok) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    text->assign(cells, L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, text->data(), cells, COORD{0, 0}, &read);
    text->resize(read);
  }
  ::CloseHandle(console);
  return ok;
}

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// Writes line to stdout (1) or stderr (2) of the C runtime crt, here the runner's.
void WriteThrough(HMODULE crt, int stream, const char* line) {
  using IobFn = FILE*(__cdecl*)();
  using PutsFn = int(__cdecl*)(const char*, FILE*);
  using FlushFn = int(__cdecl*)(FILE*);
  auto iob = Lookup<IobFn>(crt, "__iob_func");
  auto puts = Lookup<PutsFn>(crt, "fputs");
  auto flush = Lookup<FlushFn>(crt, "fflush");
  if (iob == nullptr || puts == nullptr || flush == nullptr) {
    return;
  }
  FILE* file = &iob()[stream];
  puts(line, file);
  flush(file);
}

// An engine whose runtime started before the console existed has streams that lead
// nowhere until it resyncs them. Here they start on NUL handles of their own, not on
// the process's standard handles that the runner's runtime holds too: the runner's
// reopening then cannot hand them the console by reusing a closed handle's number.
void OwnStandardStreams() {
  for (FILE* stream : {stdout, stderr}) {
    const int nul = _open("NUL", _O_WRONLY);
    if (nul >= 0) {
      stream->_file = nul;
    }
  }
}

void ProbeConsole() {
  HMODULE runnerCrt = ::GetModuleHandleW(L"msvcrt.dll");
  WriteThrough(runnerCrt, 1, "korvi-probe runner-stdout\n");
  WriteThrough(runnerCrt, 2, "korvi-probe runner-stderr\n");
  std::fputs("korvi-probe engine-stdout\n", stdout);
  std::fflush(stdout);
  std::fputs("korvi-probe engine-stderr\n", stderr);
  std::fflush(stderr);
  std::wstring text;
  const bool console = ConsoleText(&text);
  auto shows = [&text](const wchar_t* marker) { return text.find(marker) != std::wstring::npos; };
  HMODULE engineCrt = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(stdout), &engineCrt);
  LogLine("console")
      .Bool("console", console)
      .Bool("own_runtime", engineCrt != nullptr && engineCrt != runnerCrt)
      .Bool("parent_line", shows(L"korvi-launch parent-console"))
      .Bool("runner_stdout", shows(L"korvi-probe runner-stdout"))
      .Bool("runner_stderr", shows(L"korvi-probe runner-stderr"))
      .Bool("engine_stdout", shows(L"korvi-probe engine-stdout"))
      .Bool("engine_stderr", shows(L"korvi-probe engine-stderr"))
      .Write();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    HookRunnerCalls();
    if (Env("KORVI_TEST_ENGINE_CONSOLE") == "probe") {
      OwnStandardStreams();
    }
  } else if (reason == DLL_PROCESS_DETACH) {
    LogLine("process_detach").Int("apartment", Apartment()).Write();
  }
  return TRUE;
}

extern "C" {

KorviEngineRef KorviEngineCreate(const KorviEngineProperties* properties) {
  LogLine("KorviEngineCreate")
      .Text("assets_path", properties->assets_path)
      .Text("icu_data_path", properties->icu_data_path)
      .Text("module_path", properties->module_path)
      .Text("entrypoint", properties->entrypoint ? properties->entrypoint : "")
      .Bool("entrypoint_is_null", properties->entrypoint == nullptr)
      .Int("argc", properties->entrypoint_argc)
      .HexList("argv", properties->entrypoint_argc, properties->entrypoint_argv)
      .Int("settings0", properties->settings[0])
      .Int("settings3", properties->settings[3])
      .Int("dpi_awareness", Awareness())
      .Int("apartment", Apartment())
      .Write();
  if (Env("KORVI_TEST_ENGINE_CONSOLE") == "probe") {
    ProbeConsole();
  }
  if (Env("KORVI_TEST_ENGINE_FAIL") == "engine") {
    std::fprintf(stderr, "test engine: refusing to create the engine\n");
    return nullptr;
  }
  return new KorviEngine_();
}

void KorviEngineDestroy(KorviEngineRef engine) {
  LogLine("KorviEngineDestroy").Write();
  delete engine;
}

KorviViewControllerRef KorviViewControllerCreate(int width, int height, KorviEngineRef engine) {
  LogLine("KorviViewControllerCreate")
      .Int("width", width)
      .Int("height", height)
      .Bool("engine", engine != nullptr)
      .Write();
  if (engine == nullptr || Env("KORVI_TEST_ENGINE_FAIL") == "view") {
    delete engine;
    return nullptr;
  }
  WNDCLASSW viewClass = {};
  viewClass.lpfnWndProc = ViewProc;
  viewClass.hInstance = g_module;
  viewClass.lpszClassName = kViewClass;
  viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  ::RegisterClassW(&viewClass);
  auto* controller = new KorviViewController_{engine, {}};
  controller->view.window =
      ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                        HWND_MESSAGE, nullptr, g_module, nullptr);
  return controller;
}

void KorviViewControllerDestroy(KorviViewControllerRef controller) {
  HWND top = ::GetAncestor(controller->view.window, GA_ROOT);
  LogLine("KorviViewControllerDestroy")
      .Bool("top_is_window", top != nullptr && top != controller->view.window && ::IsWindow(top))
      .Write();
  ::DestroyWindow(controller->view.window);
  delete controller->engine;
  delete controller;
}

KorviEngineRef KorviViewControllerGetEngine(KorviViewControllerRef controller) {
  LogLine("KorviViewControllerGetEngine").Write();
  return controller->engine;
}

KorviViewRef KorviViewControllerGetView(KorviViewControllerRef controller) {
  LogLine("KorviViewControllerGetView").Write();
  return &controller->view;
}

KorviNativeWindow KorviViewGetNativeWindow(KorviViewRef view) {
  LogLine("KorviViewGetNativeWindow").Write();
  return view->window;
}

void KorviViewControllerForceRedraw(KorviViewControllerRef controller) {
  HWND top = ::GetAncestor(controller->view.window, GA_ROOT);
  LogLine line("KorviViewControllerForceRedraw");
  Geometry(line, top, controller->view.window).Write();
  ::PostMessageW(controller->view.window, kFrameMessage, 0,
                 reinterpret_cast<LPARAM>(controller->engine));
}

bool KorviViewControllerHandleTopLevelWindowProc(KorviViewControllerRef controller,
                                                 KorviNativeWindow,
                                                 unsigned int message, uintptr_t, intptr_t,
                                                 intptr_t* result) {
  const std::string claimed = Env("KORVI_TEST_ENGINE_CLAIM");
  const bool handled = !claimed.empty() && std::stoul(claimed) == message;
  LogLine("KorviViewControllerHandleTopLevelWindowProc")
      .Bool("controller", controller != nullptr)
      .Int("message", message)
      .Bool("handled", handled)
      .Write();
  if (handled) {
    *result = 0;
  }
  return handled;
}

void KorviEngineReloadSystemFonts(KorviEngineRef) { LogLine("KorviEngineReloadSystemFonts").Write(); }

void KorviEngineSetNextFrameCallback(KorviEngineRef engine, KorviVoidCallback callback,
                                     void* userData) {
  LogLine("KorviEngineSetNextFrameCallback").Bool("callback", callback != nullptr).Write();
  engine->nextFrame = callback;
  engine->nextFrameData = userData;
}

KorviPluginRegistrarRef KorviEngineGetPluginRegistrar(KorviEngineRef engine,
                                                      const char* pluginName) {
  LogLine("KorviEngineGetPluginRegistrar").Text("name", pluginName).Write();
  KorviPluginRegistrar_& registrar = engine->registrars[pluginName];
  registrar.engine = engine;
  registrar.name = pluginName;
  return &registrar;
}

uint32_t KorviGetDpiForMonitor(void* monitor) {
  UINT dpiX = 96;
  UINT dpiY = 96;
  const HRESULT status =
      GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
  LogLine("KorviGetDpiForMonitor")
      .Int("monitor", reinterpret_cast<intptr_t>(monitor))
      .Bool("ok", SUCCEEDED(status))
      .Int("dpi", dpiX)
      .Int("dpi_awareness", Awareness())
      .Write();
  return dpiX;
}

KorviMessengerRef KorviPluginRegistrarGetMessenger(KorviPluginRegistrarRef registrar) {
  LogLine("KorviPluginRegistrarGetMessenger").Text("registrar", registrar->name).Write();
  return &registrar->engine->messenger;
}

void KorviMessengerSetMessageHandler(KorviMessengerRef messenger, const char* channel,
                                     KorviMessageHandler handler, void*) {
  LogLine("KorviMessengerSetMessageHandler")
      .Text("channel", channel)
      .Bool("handler", handler != nullptr)
      .Write();
  messenger->handlers[channel] = handler;
}

void KorviMessengerSendResponse(KorviMessengerRef, KorviMessageResponseHandle, const uint8_t*,
                                size_t dataSize) {
  LogLine("KorviMessengerSendResponse").Int("size", static_cast<int64_t>(dataSize)).Write();
}

bool KorviMessengerSend(KorviMessengerRef, const char* channel, const uint8_t*, size_t messageSize,
                        KorviBinaryReply reply, void* userData) {
  LogLine("KorviMessengerSend")
      .Text("channel", channel)
      .Int("size", static_cast<int64_t>(messageSize))
      .Write();
  if (reply != nullptr) {
    reply(nullptr, 0, userData);
  }
  return false;
}

}  // extern "C"
