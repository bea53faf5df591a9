#ifndef RUNNER_WINDOWS_ENGINE_CLIENT_H_
#define RUNNER_WINDOWS_ENGINE_CLIENT_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine_project.h"
#include "korvi_engine.h"

// Thin C++ owners of the engine host library's handles, as the runner uses them.

class Engine {
 public:
  explicit Engine(const EngineProject& project);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool IsValid() const { return engine_ != nullptr; }

  // Hands the engine handle over; this object no longer destroys it.
  KorviEngineRef Relinquish();

  void ReloadSystemFonts();
  // Runs callback once, after the engine's next frame.
  void SetNextFrameCallback(std::function<void()> callback);
  KorviPluginRegistrarRef GetRegistrarForPlugin(const char* pluginName);

 private:
  static void OnNextFrame(void* userData);

  KorviEngineRef engine_ = nullptr;
  bool owned_ = true;
  std::function<void()> nextFrameCallback_;
};

class ViewController {
 public:
  // Creates the engine from project, then the view controller of the given physical
  // size, which takes the engine over.
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // None when the engine or the view could not be created.
  Engine* engine() { return controller_ ? engine_.get() : nullptr; }
  KorviViewRef view() { return view_; }
  HWND ViewWindow() const;

  void ForceRedraw();
  // The engine's result when it handled the message itself.
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam);

 private:
  std::unique_ptr<Engine> engine_;
  KorviViewControllerRef controller_ = nullptr;
  KorviViewRef view_ = nullptr;
};

#endif  // RUNNER_WINDOWS_ENGINE_CLIENT_H_
