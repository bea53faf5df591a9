#ifndef RUNNER_WINDOWS_WIN32_WINDOW_H_
#define RUNNER_WINDOWS_WIN32_WINDOW_H_

#include <windows.h>

#include <cstdint>
#include <string>

// Number of Win32Window objects alive; the window class goes with the last one.
extern int32_t LiveWindowCount;

// Whether the window class is registered.
bool& WindowClassState();

// A DPI-aware top-level window that keeps one embedded child window sized to its
// client area and focused, and colours its title bar after the system theme.
class Win32Window {
 public:
  struct Point {
    int32_t x;
    int32_t y;
  };
  struct Size {
    int32_t width;
    int32_t height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window, hidden, at origin and size given in logical units at
  // 96 DPI, scaled for the monitor nearest to origin. False when it cannot be made.
  bool Open(const std::wstring& title, const Point& origin, const Size& size);

  // Destroys the native window, and unregisters the class when no window object is left.
  void Teardown();

  RECT ClientBounds() const;
  void AttachContent(HWND content);
  void SetQuitWhenClosed(bool quitWhenClosed);
  // Shows the window in its normal state; true when it was visible before.
  bool Reveal();

  HWND windowHandle() const { return windowHandle_; }

  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  virtual bool AfterCreate();
  virtual void BeforeTeardown();

 private:
  friend LRESULT CALLBACK RunnerWindowProc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam);

  bool quitWhenClosed_ = false;
  HWND windowHandle_ = nullptr;
  HWND childContent_ = nullptr;
};

// The window procedure of the runner's window class.
LRESULT CALLBACK RunnerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Makes the title bar dark or light after the system's "AppsUseLightTheme" setting;
// leaves it alone when the setting cannot be read.
void ApplySystemTheme(HWND window);

#endif  // RUNNER_WINDOWS_WIN32_WINDOW_H_
