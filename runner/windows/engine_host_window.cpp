/*
 * Hosts the engine in a Win32Window. AfterCreate sizes a ViewController to the client area,
 * registers the plug-ins and embeds the engine's view. It then shows the window once the engine
 * draws its next frame. Every message is offered to the engine before the base class sees it.
 */
#include "engine_host_window.h"

#include <optional>

#include "plugin_registrant.h"

EngineHostWindow::EngineHostWindow(const EngineProject& project) : project(project) {}

EngineHostWindow::~EngineHostWindow() { viewController.reset(); }

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (viewController) {
    std::optional<LRESULT> result =
        viewController->HandleTopLevelWindowProc(window, message, wparam, lparam);
    if (result) {
      return *result;
    }
  }
  // Only messages the engine did not handle reach this point. A font change also makes the engine
  // reload system fonts before the base class runs.
  if (message == WM_FONTCHANGE && viewController && viewController->engine() != nullptr) {
    viewController->engine()->ReloadSystemFonts();
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

bool EngineHostWindow::AfterCreate() {
  if (!Win32Window::AfterCreate()) {
    return false;
  }
  const RECT frame = ClientBounds();
  viewController =
      std::make_unique<ViewController>(frame.right - frame.left, frame.bottom - frame.top, project);
  // Returning false makes Open fail; the partly built controller is released in BeforeTeardown.
  if (viewController->engine() == nullptr || viewController->view() == nullptr) {
    return false;
  }
  RegisterAppPlugins(viewController->engine());
  AttachContent(viewController->ViewWindow());
  viewController->engine()->SetNextFrameCallback([this]() { Reveal(); });
  viewController->ForceRedraw();
  return true;
}

void EngineHostWindow::BeforeTeardown() {
  // Cleared before the delete, so that messages sent while the view goes no
  // longer reach a half-destroyed engine.
  std::unique_ptr<ViewController> released = std::move(viewController);
  released.reset();
  Win32Window::BeforeTeardown();
}
