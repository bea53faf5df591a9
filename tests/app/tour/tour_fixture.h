#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>

#include "../shell/shell_fixture.h"

namespace korvi::testing {

// Runs frames until `done` holds or a second has passed.
inline bool waitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 1000) return false;
    QTest::qWait(10);
  }
  return true;
}

// A few frames, for after-frame work to settle.
inline void settle() {
  for (int i = 0; i < 5; ++i) QTest::qWait(20);
}

}  // namespace korvi::testing
