#include <windows.h>

#include <objbase.h>

#include "engine_host_window.h"
#include "engine_project.h"
#include "utils.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // Share the console of a command prompt that started us; under a debugger
  // without one, open a console of our own.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) {
    AttachDebugConsole();
  }

  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineProject project(L"data");
  project.entrypointArguments = CollectEntrypointArguments();

  EngineHostWindow window(project);
  const Win32Window::Point origin{10, 10};
  const Win32Window::Size size{1280, 720};
  if (!window.Open(L"korvi_designer", origin, size)) {
    return EXIT_FAILURE;
  }
  window.SetQuitWhenClosed(true);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }

  ::CoUninitialize();
  return EXIT_SUCCESS;
}
