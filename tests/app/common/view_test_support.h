#pragma once

// What the view tests share: a platform without a window, and ways to run the
// event loop until something holds or a few frames have been painted.

#include "state/provider.h"
#include "toolkit/text.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace korvi::testing {

// The block measurer, a view `logicalWidth` wide at the ratio, and work posted to the
// UI thread run on the spot.
inline Platform fakePlatform(double devicePixelRatio = 1.0, double logicalWidth = 1200) {
  Platform platform;
  platform.measureWord = blockWordMeasurer();
  platform.viewMetrics = [devicePixelRatio, logicalWidth] {
    return std::optional<ViewInfo>(ViewInfo{logicalWidth * devicePixelRatio, devicePixelRatio});
  };
  platform.postToUi = [](std::function<void()> work) { work(); };
  return platform;
}

// Runs the event loop until `done()` or the time is up; true when done. Between
// checks it sleeps in the event loop until an event comes, at the latest until the
// next wake-up (work on other threads may end without one).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  QTimer wakeUp;
  wakeUp.start(5);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Paints every shown window `frames` times and runs what was posted after each frame.
inline void runFrames(int frames = 3) {
  for (int i = 0; i < frames; ++i) {
    QCoreApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible()) window->repaint();
    }
    QCoreApplication::processEvents();
  }
}

}  // namespace korvi::testing
