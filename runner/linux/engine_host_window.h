// The runner's top-level window: creates the engine's view controller from the
// project once the window exists, registers the plug-ins, embeds the engine's
// view filling the window and shows the window when the engine reports its
// next frame. It owns the view controller, which owns the engine.
#ifndef KORVI_RUNNER_ENGINE_HOST_WINDOW_H_
#define KORVI_RUNNER_ENGINE_HOST_WINDOW_H_

#include <QPoint>
#include <QSize>
#include <QWidget>

#include "engine_project.h"
#include "korvi_engine.h"

class EngineHostWindow : public QWidget {
 public:
  explicit EngineHostWindow(EngineProject project);
  ~EngineHostWindow() override;

  // Creates the window hidden, its frame at origin with size in logical pixels,
  // and the engine in it. False when the engine or its view cannot be created.
  bool open(const QString& title, QPoint origin, QSize size);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool afterCreate();
  void teardown();
  // Makes the whole window, frame included, as large as open asked, once the
  // frame is known.
  void fitToFrame();
  static void reveal(void* window);

  EngineProject project_;
  KorviViewControllerRef viewController_ = nullptr;
  // The whole window's size, until the client area has been fitted to its frame.
  QSize frameSize_;
};

#endif  // KORVI_RUNNER_ENGINE_HOST_WINDOW_H_
