#pragma once

// What a window shows: its flushed pixels, read back from the screen (the
// offscreen platform keeps every window's backing store).

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

namespace korvi::testing {

// The largest difference of one channel.
inline int channelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// `ink` (with its alpha) painted over the opaque `background`.
inline QRgb over(QRgb ink, QRgb background) {
  const double a = qAlpha(ink) / 255.0;
  auto mix = [a](int i, int b) { return static_cast<int>(std::lround(i * a + b * (1 - a))); };
  return qRgb(mix(qRed(ink), qRed(background)), mix(qGreen(ink), qGreen(background)),
              mix(qBlue(ink), qBlue(background)));
}

// The pixel of `area` that differs most from `background`: the ink of a glyph
// where it covers a pixel whole.
inline QRgb inkIn(const QImage& image, QRect area, QRgb background) {
  QRgb ink = background;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (channelDistance(p, background) > channelDistance(ink, background)) ink = p;
    }
  }
  return ink;
}

}  // namespace korvi::testing
