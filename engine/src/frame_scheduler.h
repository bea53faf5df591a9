// "Run after the next painted frame" for the engine's view.
//
// A frame counts only when the view (or a widget inside it) received a paint
// event while its window was flushing its backing store, that is inside an
// Expose or UpdateRequest of that window. The callbacks run from a queued call
// posted when that flush began, so they run after the whole frame was painted
// and flushed, never in the middle of it, and never for a mere grab().
// A view that is not shown paints nothing on screen; its frame is then
// rendered into an offscreen image instead, so start-up can happen hidden.
#ifndef KORVI_ENGINE_FRAME_SCHEDULER_H_
#define KORVI_ENGINE_FRAME_SCHEDULER_H_

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class FrameScheduler : public QObject {
  Q_OBJECT

 public:
  explicit FrameScheduler(QWidget* view);
  ~FrameScheduler() override;

  // Runs callback once after the next frame; does not ask for one.
  void runAfterNextFrame(std::function<void()> callback);
  // Asks for a frame: a repaint when the view is on screen, else an offscreen one.
  void requestFrame();
  // The frame rendered offscreen whose callbacks are running now (device
  // pixels); null at any other time.
  const QImage& offscreenFrame() const { return offscreenFrame_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool onScreen() const;
  void endFlush();
  void renderOffscreen();
  void fire();
  void watch(bool on);

  QPointer<QWidget> view_;
  QImage offscreenFrame_;
  std::vector<std::function<void()>> callbacks_;
  bool watching_ = false;
  bool flushing_ = false;
  bool painted_ = false;
  bool offscreenPosted_ = false;
};

#endif  // KORVI_ENGINE_FRAME_SCHEDULER_H_
