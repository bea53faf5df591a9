// Captures: a frame is recorded at the click, on the UI thread, and turned into
// pixels and PNG bytes in bands on other threads.
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>

#include "services/diagram_render_registry.h"
#include "services/export_flag.h"
#include "services/export_support.h"
#include "services/subtree_painter.h"
#include "toolkit/build_phase.h"
#include "toolkit/scene_view.h"

namespace korvi {
namespace exporting {
namespace {

// The largest picture a capture makes: a side Qt's painting and the PNG
// header hold with room, and at most 1 GiB of pixels.
constexpr double kMaxSide = 1 << 18;
constexpr double kMaxPixels = double(1 << 28);

// The frame is drawn when it sits in a scene that a visible view shows.
bool isDrawn(const QGraphicsItem* item) { return item && item->isVisible() && shownView(item); }

// ceil(w·r) × ceil(h·r), or the reason why there is no such picture. The
// products are checked as doubles: they may be far beyond any int.
QSize picturePixels(QSizeF size, double pixelRatio) {
  const double width = std::ceil(size.width() * pixelRatio);
  const double height = std::ceil(size.height() * pixelRatio);
  if (!(width >= 1) || !(height >= 1)) throw std::runtime_error("the frame has no size");
  if (!(width <= kMaxSide) || !(height <= kMaxSide) || !(width * height <= kMaxPixels))
    throw std::runtime_error(QStringLiteral("the picture is too large (%1 × %2 pixels)")
                                 .arg(width, 0, 'g', 15)
                                 .arg(height, 0, 'g', 15)
                                 .toStdString());
  return QSize(static_cast<int>(width), static_cast<int>(height));
}

RecordingPtr record(QGraphicsItem* item, double pixelRatio) {
  auto recording = std::make_shared<FrameRecording>();
  recording->pixels = picturePixels(ExportService::itemSize(item), pixelRatio);
  DisplayRecorder recorder(recording->pixels);
  QPainter painter(&recorder);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  paintSubtree(item, &painter, pixelRatio);
  painter.end();
  recording->list = recorder.take();
  return recording;
}

ExportService::PngEncoder& captureEncoder() {
  static ExportService::PngEncoder encoder;
  return encoder;
}

}  // namespace

std::vector<Recorded> recordFrames(const std::vector<std::string>& ids, double pixelRatio) {
  std::vector<Recorded> results(ids.size());
  std::vector<CaptureKeyPtr> keys;
  // A diagram off screen has its frame built for the recording.
  std::vector<CaptureKey::Hold> holds;
  std::set<QGraphicsScene*> scenes;
  for (const std::string& id : ids) {
    CaptureKeyPtr key = DiagramRenderRegistry::instance().get(id);
    if (key) holds.push_back(key->hold());
    if (key && isDrawn(key->item())) scenes.insert(key->item()->scene());
    keys.push_back(std::move(key));
  }
  if (scenes.empty()) return results;
  // The views leave their marks out once they are built with the flag raised.
  exportingNotifier().raise();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    try {
      if (!keys[i] || !isDrawn(keys[i]->item())) continue;
      BuildPhase::flush(keys[i]->item()->scene());
      QGraphicsItem* item = keys[i]->item();
      if (!isDrawn(item)) throw std::runtime_error("the diagram's frame went away");
      results[i].recording = record(item, pixelRatio);
    } catch (const std::exception& error) {
      results[i].error = QString::fromUtf8(error.what());
    }
  }
  exportingNotifier().lower();
  return results;
}

RecordingPtr recordFrame(const std::string& id, double pixelRatio) {
  Recorded recorded = std::move(recordFrames({id}, pixelRatio).front());
  if (!recorded.error.isEmpty()) reportCaptureError(recorded.error);
  return recorded.recording;
}

namespace {

void drawRows(const FrameRecording& recording, QImage& rows, int first) {
  QPainter painter(&rows);
  recording.list.paintRows(&painter, first);
  painter.end();
}

std::vector<int> bandStarts(const FrameRecording& recording) {
  return recording.list.bandStarts(recording.pixels.height(),
                                   pngBandRows(recording.pixels.width()));
}

}  // namespace

QImage rasterise(const FrameRecording& recording) {
  const QSize size = recording.pixels;
  // Qt's own memory, so that the image can be converted in place; each band
  // clears its rows.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw std::runtime_error("cannot allocate the image");
  // Bands on several threads, each cut where its own replay gives the pixels
  // of one pass over the whole picture.
  const std::vector<int> starts = bandStarts(recording);
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  runBands(static_cast<int>(starts.size()), [&](int i) {
    const int first = starts[static_cast<std::size_t>(i)];
    const int end = std::size_t(i) + 1 < starts.size() ? starts[std::size_t(i) + 1] : size.height();
    uchar* from = bits + qsizetype(first) * stride;
    std::memset(from, 0, static_cast<std::size_t>(stride * (end - first)));
    QImage rows(from, size.width(), end - first, stride, image.format());
    drawRows(recording, rows, first);
  });
  return image;
}

CaptureOutputs encodeRecording(const FrameRecording& recording, bool captured, bool onWhite) {
  CaptureOutputs outputs;
  if (const ExportService::PngEncoder& encode = captureEncoder()) {
    const QImage image = rasterise(recording);
    if (captured) {
      outputs.captured = encode(image);
      if (outputs.captured.isEmpty()) throw std::runtime_error("the encoder gave nothing");
    }
    if (onWhite) outputs.onWhite = encodePng(image, PngPixels::onWhite);
    return outputs;
  }
  std::vector<PngPixels> wanted;
  if (captured) wanted.push_back(PngPixels::asCaptured);
  if (onWhite) wanted.push_back(PngPixels::onWhite);
  // Each band is drawn, encoded and dropped on its own: the whole picture is
  // never held.
  const PngSource source{recording.pixels,
                         [&recording](int first, int count) {
                           const int width = recording.pixels.width();
                           const std::size_t bytes = std::size_t(width) * 4 * std::size_t(count);
                           uchar* pixels = bandBuffer(0, bytes);
                           std::memset(pixels, 0, bytes);  // transparent
                           QImage rows(pixels, width, count, qsizetype(width) * 4,
                                       QImage::Format_ARGB32_Premultiplied);
                           drawRows(recording, rows, first);
                           return rows;
                         },
                         bandStarts(recording)};
  std::vector<QByteArray> encoded = encodePngs(source, wanted);
  releaseFreedMemory();  // the bands'
  std::size_t next = 0;
  if (captured) outputs.captured = std::move(encoded[next++]);
  if (onWhite) outputs.onWhite = std::move(encoded[next++]);
  return outputs;
}

}  // namespace exporting

using namespace exporting;

ExportService::PngEncoder ExportService::setCaptureEncoder(PngEncoder encoder) {
  return std::exchange(captureEncoder(), std::move(encoder));
}

QImage ExportService::renderItem(QGraphicsItem* item, double pixelRatio) {
  BuildPhase::flush(item->scene());
  return rasterise(*record(item, pixelRatio));
}

void ExportService::captureAsPng(const std::string& diagramId, double pixelRatio,
                                 std::function<void(std::optional<QByteArray>)> done) {
  allowLargeImages();
  const RecordingPtr recording = recordFrame(diagramId, pixelRatio);
  if (!recording) {
    done(std::nullopt);
    return;
  }
  offUiThread<QByteArray>(
      [recording] { return encodeRecording(*recording, true, false).captured; },
      [done = std::move(done)](std::optional<QByteArray> png, const QString& error) {
        if (!png) reportCaptureError(error);
        done(std::move(png));
      });
}

}  // namespace korvi
