// Checks of Win32Window that a run of the whole runner cannot show: reopening, the
// life of the window class across several window objects, a failed AfterCreate and
// the quit message. Prints one line per check; the exit code counts the failures.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "win32_window.h"

namespace {

// The class name that ClassRegistered looks up with GetClassInfoW; it must match the name under
// which Win32Window registers its class, or the lifetime checks report the wrong state.
constexpr wchar_t kClassName[] = L"ENGINE_RUNNER_WIN32_WINDOW";

// Number of failed checks; wmain returns it, so 0 means every check passed.
int g_failures = 0;

// Prints "ok NAME" or "FAIL NAME" and counts a failure; a failed check does not stop the later
// ones.
void Check(bool condition, const char* name) {
  std::printf("%s %s\n", condition ? "ok" : "FAIL", name);
  g_failures += condition ? 0 : 1;
}

bool ClassRegistered() {
  WNDCLASSW info = {};
  return ::GetClassInfoW(::GetModuleHandleW(nullptr), kClassName, &info) != 0;
}

// Removes one pending WM_QUIT from this thread's queue, so a quit posted in one pass of
// CheckQuitWhenClosed cannot be seen by the next; true only when its exit code (wParam) is 0.
bool QuitPosted() {
  MSG message;
  return ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0 &&
         message.wParam == 0;
}

// Lets each check choose whether AfterCreate fails, and counts calls of BeforeTeardown.
class ProbeWindow : public Win32Window {
 public:
  explicit ProbeWindow(bool createSucceeds = true) : createSucceeds_(createSucceeds) {}
  int teardowns = 0;

 protected:
  bool AfterCreate() override { return createSucceeds_; }
  void BeforeTeardown() override { ++teardowns; }

 private:
  bool createSucceeds_;
};

bool OpenProbe(ProbeWindow& window) {
  return window.Open(L"probe", Win32Window::Point{10, 10}, Win32Window::Size{320, 240});
}

void CheckReopenAndReveal() {
  ProbeWindow window;
  Check(OpenProbe(window), "open succeeds");
  HWND first = window.windowHandle();
  Check(!::IsWindowVisible(first), "a new window is hidden");
  Check(OpenProbe(window), "a second open succeeds");
  HWND second = window.windowHandle();
  Check(first != second && !::IsWindow(first) && ::IsWindow(second),
        "a second open destroys the first window");
  // Reveal is expected to return whether the window was visible before: false the first time, true
  // the second.
  Check(!window.Reveal(), "reveal reports a window hidden before");
  Check(::IsWindowVisible(second) && !::IsZoomed(second), "reveal shows the window normally");
  Check(window.Reveal(), "a second reveal reports it visible");
}

void CheckClassLifetime() {
  auto first = std::make_unique<ProbeWindow>();
  auto second = std::make_unique<ProbeWindow>();
  // Both objects are expected to be counted as soon as they are constructed, before either is
  // opened.
  Check(LiveWindowCount == 2, "two live window objects are counted");
  OpenProbe(*first);
  OpenProbe(*second);
  Check(WindowClassState() && ClassRegistered(), "the class is registered by open");
  // Destroying one of two objects must leave the class registered for the other; only the last one
  // unregisters it.
  first.reset();
  Check(LiveWindowCount == 1 && WindowClassState() && ClassRegistered(),
        "the class stays while a window object lives");
  second.reset();
  Check(LiveWindowCount == 0 && !WindowClassState() && !ClassRegistered(),
        "the class goes with the last window object");
  // Opening after the last object is gone checks that the class is registered anew.
  ProbeWindow again;
  Check(OpenProbe(again) && ClassRegistered(), "the class is registered again");
}

void CheckFailedCreate() {
  HWND window = nullptr;
  {
    ProbeWindow failing(false);
    // With AfterCreate false, Open fails, yet the hidden window is expected to remain until the
    // object is destroyed at the end of the block.
    Check(!OpenProbe(failing), "open fails when AfterCreate fails");
    window = failing.windowHandle();
    Check(::IsWindow(window) && !::IsWindowVisible(window), "the hidden window stays");
  }
  Check(!::IsWindow(window), "destroying the object destroys the window");
}

void CheckQuitWhenClosed() {
  // Runs once without and once with quit-when-closed; destroying the handle from outside must
  // still reach the object's teardown and clear its handle.
  for (bool quit : {false, true}) {
    ProbeWindow window;
    OpenProbe(window);
    window.SetQuitWhenClosed(quit);
    const int before = window.teardowns;
    ::DestroyWindow(window.windowHandle());
    Check(window.windowHandle() == nullptr && window.teardowns == before + 1,
          quit ? "destroy tears down (quit)" : "destroy tears down (no quit)");
    Check(QuitPosted() == quit,
          quit ? "destroy posts quit 0 when asked" : "destroy posts no quit otherwise");
  }
}

}  // namespace

int wmain() {
  CheckReopenAndReveal();
  CheckClassLifetime();
  CheckFailedCreate();
  CheckQuitWhenClosed();
  // The exit code is the failure count, e.g. 2 when two checks print FAIL.
  return g_failures;
}
