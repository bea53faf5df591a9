// A stand-in for the engine host library, for testing the Win32 runner. It logs
// every call with its arguments, makes a plain child window as the view, reports
// a frame by a posted message, and does what the test asks through environment
// variables:
//   KORVI_TEST_ENGINE_LOG         file the call log is appended to (no log without it)
//   KORVI_TEST_ENGINE_FAIL        "engine" or "view": that creation fails
//   KORVI_TEST_ENGINE_CLAIM       a message number the engine handles itself (result 0)
//   KORVI_TEST_ENGINE_AFTER_FRAME comma-separated steps run after the first frame:
//                                 fontchange, colorchange:N (AppsUseLightTheme = N,
//                                 "none" removes it), dpichanged, resize, close
#include <windows.h>

#include <dwmapi.h>
#include <shellscalingapi.h>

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

// The steps a test asks for once the window is up.
void RunAfterFrameSteps(HWND top, HWND child) {
  for (const std::string& step : Split(Env("KORVI_TEST_ENGINE_AFTER_FRAME"), ',')) {
    LogLine("step").Text("name", step).Write();
    if (step == "fontchange") {
      ::SendMessageW(top, WM_FONTCHANGE, 0, 0);
    } else if (step.rfind("colorchange:", 0) == 0) {
      SetLightTheme(step.substr(std::strlen("colorchange:")));
      ::SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    } else if (step == "dpichanged") {
      RECT suggested = {100, 50, 1100, 650};
      ::SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
      LogLine line("after_dpichanged");
      Geometry(line, top, child).Write();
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
    line.Int("number", engine->frames).Bool("callback", engine->nextFrame != nullptr);
    Geometry(line, top, child).Bool("focus_is_child", ::GetFocus() == child).Write();
  }
  KorviVoidCallback callback = engine->nextFrame;
  engine->nextFrame = nullptr;
  if (callback == nullptr) {
    return;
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

void HookTitleBarCalls() {
  void* original = PatchImport(::GetModuleHandleW(nullptr), "dwmapi.dll", "DwmSetWindowAttribute",
                               reinterpret_cast<void*>(&LoggedDwmSetWindowAttribute));
  g_realDwmSetWindowAttribute = reinterpret_cast<DwmSetWindowAttributeFn>(original);
  LogLine("hook").Bool("dwm_set_window_attribute", original != nullptr).Write();
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    HookTitleBarCalls();
  } else if (reason == DLL_PROCESS_DETACH) {
    LogLine("process_detach").Write();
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
      .Write();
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
      .Bool("monitor", monitor != nullptr)
      .Bool("ok", SUCCEEDED(status))
      .Int("dpi", dpiX)
      .Int("dpi_awareness", Awareness())
      .Write();
  return dpiX;
}

void KorviEngineResyncOutputStreams(void) { LogLine("KorviEngineResyncOutputStreams").Write(); }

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
