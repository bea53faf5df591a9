// A recorded painting, replayed on other threads, gives the pixels that
// painting directly gives.
#include "toolkit/display_list.h"

#include "toolkit/icon_font.h"
#include "toolkit/text.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvi {
namespace {

constexpr QSize kSize(180, 150);

// Something of every kind the views draw: clips that nest and are restored,
// rounded fills and strokes at fractional places, rectangles, lines, an image,
// opacity, laid-out text (wrapped and scaled) and an icon.
void paintScene(QPainter& p) {
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  p.scale(3, 3);
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0.5, 0.5, 58.3, 48.7), 8, 8);
  p.save();
  p.setClipPath(outline, Qt::IntersectClip);
  p.fillPath(outline, QColor(0xF5, 0xF8, 0xFF));
  p.fillRect(QRectF(0, 0, 60, 9.33), QColor(0xE3, 0xF2, 0xFD));
  p.save();
  p.translate(4.25, 10.5);
  p.setClipRect(QRectF(0, 0, 30, 20), Qt::IntersectClip);
  p.setPen(QPen(QColor(0x15, 0x65, 0xC0), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(0, 0, 40.5, 12.25));
  p.drawLine(QPointF(0, 0), QPointF(40, 25));
  p.restore();
  p.setOpacity(0.55);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x15, 0x65, 0xC0));
  p.drawRoundedRect(QRectF(50, 20, 2, 28), 1, 1);
  p.setOpacity(1);
  QImage dot(4, 4, QImage::Format_ARGB32_Premultiplied);
  dot.fill(QColor(200, 30, 30, 128));
  p.drawImage(QRectF(40.2, 30.7, 6, 6), dot);
  p.restore();
  p.setPen(QPen(QColor(0x15, 0x65, 0xC0), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0.75, 0.75, 57.8, 48.2), 7.25, 7.25);
  const LaidOutText wrapped(QStringLiteral("Wiederhole solange i < 10 und Größe"),
                            TextStyle::block(), 40.0);
  wrapped.paint(&p, QPointF(6.3, 14.1));
  TextStyle scaled = TextStyle::block();
  scaled.pixelSize = 11.5;
  LaidOutText(QStringLiteral("Aufruf: f()"), scaled).paint(&p, QPointF(2, 38.6));
  IconFont::paint(&p, QRectF(1, 0, 9, 9.33), QStringLiteral("drag_indicator"), 9,
                  QColor(0x75, 0x75, 0x75));
}

QImage painted() {
  QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintScene(painter);
  return image;
}

DisplayList recorded() {
  DisplayRecorder recorder(kSize);
  QPainter painter(&recorder);
  paintScene(painter);
  painter.end();
  return recorder.take();
}

// The pixels that differ, and where the first one is.
std::string differences(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  int count = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) first = QPoint(x, y);
  return std::to_string(count) + " pixels differ, the first at " + std::to_string(first.x()) +
         "," + std::to_string(first.y());
}

TEST(DisplayList, ReplaysOnOtherThreadsAtOnceGiveTheDirectPixels) {
  const QImage direct = painted();
  const DisplayList list = recorded();
  ASSERT_FALSE(list.isEmpty());
  std::vector<QImage> replayed(4, QImage(kSize, QImage::Format_ARGB32_Premultiplied));
  std::vector<std::thread> threads;
  for (QImage& image : replayed) {
    image.fill(Qt::transparent);
    threads.emplace_back([&list, &image] {
      QPainter painter(&image);
      list.paint(&painter, image.rect());
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const QImage& image : replayed)
    EXPECT_EQ(differences(image, direct), "0 pixels differ, the first at -1,-1");

  // An area of the picture gets exactly its own primitives, nothing outside it.
  QImage part(kSize, QImage::Format_ARGB32_Premultiplied);
  part.fill(Qt::transparent);
  QPainter painter(&part);
  list.paint(&painter, QRect(0, 40, kSize.width(), 30));
  painter.end();
  for (int y = 0; y < kSize.height(); ++y) {
    const bool inside = y >= 40 && y < 70;
    if (inside) continue;
    for (int x = 0; x < kSize.width(); ++x) ASSERT_EQ(qAlpha(part.pixel(x, y)), 0) << x << "," << y;
  }
}

// Cut where the list says, each band replayed on its own device from its first
// row, on several threads, the bands make up the direct picture: slanted lines
// (the scene has one across rows 31 to 107) lie in one band each.
TEST(DisplayList, BandsCutWhereTheListSaysMakeUpTheDirectPixels) {
  const QImage direct = painted();
  const DisplayList list = recorded();
  const std::vector<int> starts = list.bandStarts(kSize.height(), 7);
  ASSERT_GT(starts.size(), 8u);
  ASSERT_EQ(starts.front(), 0);
  QImage joined(kSize, QImage::Format_ARGB32_Premultiplied);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int first = starts[i];
    const int end = i + 1 < starts.size() ? starts[i + 1] : kSize.height();
    ASSERT_LT(first, end);
    threads.emplace_back([&list, &joined, first, end] {
      QImage band(joined.scanLine(first), kSize.width(), end - first, joined.bytesPerLine(),
                  joined.format());
      band.fill(Qt::transparent);
      QPainter painter(&band);
      list.paintRows(&painter, first);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differences(joined, direct), "0 pixels differ, the first at -1,-1");
}

}  // namespace
}  // namespace korvi
