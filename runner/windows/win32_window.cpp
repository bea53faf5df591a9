/*
 * Implements the runner's top-level Win32 window. The window class is registered on the first Open
 * and unregistered once no Win32Window object remains. The class procedure finds the C++ object
 * through the window's user data, stored when WM_NCCREATE arrives. Open scales the logical origin
 * and size by the monitor's DPI, creates the window hidden, applies the system theme and calls the
 * AfterCreate hook. Teardown calls BeforeTeardown before destroying the window. HandleMessage
 * keeps attached content filling the client area and focused, and follows DPI and theme changes.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "korvi_engine.h"
#include "resource.h"

namespace {

// Registration, creation and unregistration all use this one class name.
constexpr const wchar_t kWindowClassName[] = L"ENGINE_RUNNER_WIN32_WINDOW";

// Not in every SDK's dwmapi.h.
constexpr DWORD kDwmwaUseImmersiveDarkMode = 20;

// Its AppsUseLightTheme value, read by ApplySystemTheme, is 0 when apps use the dark theme.
constexpr const wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void RegisterWindowClass() {
  WNDCLASSW windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  // Every window of this class starts in RunnerWindowProc, which forwards messages to the owning
  // Win32Window.
  windowClass.lpfnWndProc = RunnerWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // With no background brush, the default erase paints nothing under the content.
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClassName;
  ::RegisterClassW(&windowClass);
}

// Lets the title bar and frame follow the DPI where the system offers it.
void EnableFullDpiSupportIfAvailable(HWND window) {
  // The function is looked up at run time, so the runner still starts where User32 lacks
  // EnableNonClientDpiScaling.
  HMODULE user32 = ::LoadLibraryA("User32.dll");
  if (user32 == nullptr) {
    return;
  }
  using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
  auto enableNonClientDpiScaling = reinterpret_cast<EnableNonClientDpiScalingFn>(
      reinterpret_cast<void (*)()>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enableNonClientDpiScaling != nullptr) {
    enableNonClientDpiScaling(window);
  }
  ::FreeLibrary(user32);
}

// Truncates toward zero: 1280 at scale 1.5 gives 1920, and 10 at scale 1.25 gives 12.
int Scale(int32_t value, double scale) { return static_cast<int>(value * scale); }

}  // namespace

// Counts live Win32Window objects, up in the constructor and down in the destructor; Teardown
// unregisters the class only when the count is zero.
int32_t LiveWindowCount = 0;

bool& WindowClassState() {
  static bool registered = false;
  return registered;
}

Win32Window::Win32Window() { ++LiveWindowCount; }

Win32Window::~Win32Window() {
  --LiveWindowCount;
  // The count drops first, so destroying the last window also unregisters the class.
  Teardown();
}

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size) {
  // Reopening destroys any earlier window first; the count stays above zero here, so the class
  // stays registered.
  Teardown();

  if (!WindowClassState()) {
    RegisterWindowClass();
    WindowClassState() = true;
  }

  const POINT target = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  // 96 DPI is scale 1, and the monitor nearest the origin decides; for example, 144 DPI gives 1.5.
  const double scale = KorviGetDpiForMonitor(monitor) / 96.0;

  HWND window = ::CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  Scale(origin.x, scale), Scale(origin.y, scale),
                                  Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), this);
  if (window == nullptr) {
    return false;
  }
  ApplySystemTheme(window);
  // The window is created without WS_VISIBLE and stays hidden until Reveal. A false result from
  // AfterCreate makes Open fail while the window still exists.
  return AfterCreate();
}

void Win32Window::Teardown() {
  // The hook runs while the window still exists, so subclasses can release what lives in it first.
  BeforeTeardown();
  if (windowHandle_ != nullptr) {
    ::DestroyWindow(windowHandle_);
    windowHandle_ = nullptr;
  }
  if (LiveWindowCount == 0) {
    ::UnregisterClassW(kWindowClassName, nullptr);
    WindowClassState() = false;
  }
}

RECT Win32Window::ClientBounds() const {
  RECT bounds = {};
  ::GetClientRect(windowHandle_, &bounds);
  return bounds;
}

void Win32Window::AttachContent(HWND content) {
  childContent_ = content;
  ::SetParent(content, windowHandle_);
  const RECT bounds = ClientBounds();
  ::MoveWindow(content, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
  ::SetFocus(childContent_);
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }

// ShowWindow reports whether the window was visible before, not whether showing worked.
bool Win32Window::Reveal() { return ::ShowWindow(windowHandle_, SW_SHOWNORMAL) != 0; }

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeTeardown() {}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // Clearing the handle first keeps Teardown from calling DestroyWindow again on a window that
      // is already being destroyed.
      windowHandle_ = nullptr;
      Teardown();
      if (quitWhenClosed_) {
        ::PostQuitMessage(0);
      }
      return 0;

    // Keeps the child content covering the whole client area after each resize.
    case WM_SIZE: {
      const RECT bounds = ClientBounds();
      if (childContent_ != nullptr) {
        ::MoveWindow(childContent_, bounds.left, bounds.top, bounds.right - bounds.left,
                     bounds.bottom - bounds.top, TRUE);
      }
      return 0;
    }

    // Each activation returns focus to the content, so keyboard input goes there rather than to
    // the frame.
    case WM_ACTIVATE:
      if (childContent_ != nullptr) {
        ::SetFocus(childContent_);
      }
      return 0;

    case WM_DPICHANGED: {
      // For this message, lparam points at the window rectangle the system suggests for the new
      // DPI.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplySystemTheme(window);
      return 0;
  }
  return ::DefWindowProcW(windowHandle_, message, wparam, lparam);
}

LRESULT CALLBACK RunnerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The create parameters carry the pointer passed to CreateWindowExW. Any message that arrives
  // before it is stored falls through to DefWindowProcW below.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableFullDpiSupportIfAvailable(window);
    self->windowHandle_ = window;
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    return self->HandleMessage(window, message, wparam, lparam);
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void ApplySystemTheme(HWND window) {
  DWORD lightTheme = 0;
  DWORD size = sizeof(lightTheme);
  const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme",
                                        RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
  // If the value cannot be read, the frame keeps its current look.
  if (status != ERROR_SUCCESS) {
    return;
  }
  // AppsUseLightTheme 0 turns dark mode on, and any other value turns it off.
  const BOOL darkMode = lightTheme == 0;
  ::DwmSetWindowAttribute(window, kDwmwaUseImmersiveDarkMode, &darkMode, sizeof(darkMode));
}
