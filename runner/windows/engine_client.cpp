/*
 * Wraps the engine and view-controller handles in owning C++ objects. ViewController first builds
 * an Engine from the project's paths and arguments. If that engine exists, it passes the handle to
 * the view controller, after which the Engine object no longer destroys it. The Engine still
 * forwards font reloads, registrar lookups and next-frame callbacks. Window messages reach the
 * view controller through HandleTopLevelWindowProc, which reports whether the engine handled them.
 */
#include "engine_client.h"

#include <iostream>
#include <utility>
#include <vector>

Engine::Engine(const EngineProject& project) {
  std::vector<const char*> argv;
  argv.reserve(project.entrypointArguments.size());
  for (const std::string& argument : project.entrypointArguments) {
    argv.push_back(argument.c_str());
  }
  KorviEngineProperties properties = {};
  properties.assets_path = project.assetsPath.c_str();
  properties.icu_data_path = project.icuDataPath.c_str();
  properties.module_path = project.modulePath.c_str();
  // Unlike the paths, an empty entry-point name is passed as null.
  properties.entrypoint = project.entrypointName.empty() ? nullptr : project.entrypointName.c_str();
  properties.entrypoint_argc = static_cast<int>(argv.size());
  properties.entrypoint_argv = argv.empty() ? nullptr : argv.data();
  engine_ = KorviEngineCreate(&properties);
}

Engine::~Engine() {
  // After Relinquish the view controller owns the handle, so only an engine that was never handed
  // over is destroyed here.
  if (engine_ != nullptr && owned_) {
    KorviEngineDestroy(engine_);
  }
}

KorviEngineRef Engine::Relinquish() {
  owned_ = false;
  return engine_;
}

void Engine::ReloadSystemFonts() { KorviEngineReloadSystemFonts(engine_); }

void Engine::SetNextFrameCallback(std::function<void()> callback) {
  nextFrameCallback_ = std::move(callback);
  // The engine gets this object as user data, so the Engine must outlive the frame that fires the
  // callback. A later call replaces a stored callback that has not run yet.
  KorviEngineSetNextFrameCallback(engine_, &Engine::OnNextFrame, this);
}

void Engine::OnNextFrame(void* userData) {
  auto* self = static_cast<Engine*>(userData);
  // Moving the function out and clearing the member before the call keeps it one-shot, even when
  // the callback sets a new one.
  std::function<void()> callback = std::move(self->nextFrameCallback_);
  self->nextFrameCallback_ = nullptr;
  if (callback) {
    callback();
  }
}

KorviPluginRegistrarRef Engine::GetRegistrarForPlugin(const char* pluginName) {
  return KorviEngineGetPluginRegistrar(engine_, pluginName);
}

ViewController::ViewController(int width, int height, const EngineProject& project)
    : engine_(std::make_unique<Engine>(project)) {
  if (engine_->IsValid()) {
    // Relinquish runs only when the engine exists; from here on, the view controller owns it.
    controller_ = KorviViewControllerCreate(width, height, engine_->Relinquish());
  }
  if (controller_ == nullptr) {
    std::cerr << "Failed to create view controller." << std::endl;
    return;
  }
  view_ = KorviViewControllerGetView(controller_);
}

ViewController::~ViewController() {
  if (controller_ != nullptr) {
    KorviViewControllerDestroy(controller_);
  }
}

HWND ViewController::ViewWindow() const {
  return static_cast<HWND>(KorviViewGetNativeWindow(view_));
}

void ViewController::ForceRedraw() { KorviViewControllerForceRedraw(controller_); }

std::optional<LRESULT> ViewController::HandleTopLevelWindowProc(HWND window, UINT message,
                                                                WPARAM wparam, LPARAM lparam) {
  // A controller that failed to start has nothing to offer the message to.
  if (controller_ == nullptr) {
    return std::nullopt;
  }
  intptr_t result = 0;
  if (KorviViewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam,
                                                  &result)) {
    return static_cast<LRESULT>(result);
  }
  return std::nullopt;
}
