#pragma once

// What a window shows: its flushed pixels, read back from the screen (the
// offscreen platform keeps every window's backing store).

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <functional>

namespace korvi::testing {

inline QImage onScreen(QWidget* window) {
  return window->screen()->grabWindow(window->winId()).toImage();
}

// Until what the window shows satisfies `holds` (paints are asynchronous).
inline bool waitForScreen(QWidget* window, const std::function<bool(const QImage&)>& holds,
                          int timeoutMs = 3000) {
  return QTest::qWaitFor([&] { return holds(onScreen(window)); }, timeoutMs);
}

}  // namespace korvi::testing
