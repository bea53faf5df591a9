#ifndef RUNNER_WINDOWS_ENGINE_HOST_WINDOW_H_
#define RUNNER_WINDOWS_ENGINE_HOST_WINDOW_H_

#include <memory>

#include "engine_client.h"
#include "engine_project.h"
#include "win32_window.h"

// The top-level window that hosts the engine's view. It owns the view controller,
// which owns the engine; the engine sees every message first.
class EngineHostWindow : public Win32Window {
 public:
  explicit EngineHostWindow(const EngineProject& project);
  ~EngineHostWindow() override;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  bool AfterCreate() override;
  void BeforeTeardown() override;

 private:
  EngineProject project;
  std::unique_ptr<ViewController> viewController;
};

#endif  // RUNNER_WINDOWS_ENGINE_HOST_WINDOW_H_
