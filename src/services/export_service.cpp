#include "services/export_service.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QImageReader>

#include <stdexcept>
#include <utility>

// The C library's heap is tuned only where it is the heap: a sanitizer brings its
// own allocator, and the C library's trim then walks heaps it never set up.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define KORVI_GLIBC_HEAP 1
#include <malloc.h>
#endif

#include "services/export_support.h"
#include "services/json_service.h"
#include "toolkit/layout_item.h"

namespace korvi {
namespace exporting {

void reportCaptureError(const QString& error) {
  qDebug().noquote() << QStringLiteral("Export capture error: ") + error;
}

void releaseFreedMemory() {
#if defined(KORVI_GLIBC_HEAP)
  malloc_trim(0);
#endif
}

QString quoted(const std::string& title) {
  return QStringLiteral("\"%1\"").arg(QString::fromStdString(title));
}

void allowLargeImages() {
  // A tall diagram at two pixels per unit is larger than the default 128 MB
  // (999 blocks: some 400 MB).
  static const bool raised = [] {
    constexpr int kLimitMiB = 2048;
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < kLimitMiB)
      QImageReader::setAllocationLimit(kLimitMiB);
#if defined(KORVI_GLIBC_HEAP)
    // The C library would otherwise raise its threshold for mapped blocks to
    // the largest one freed, and keep later PNGs and pictures in its heaps
    // after the export. The bands' buffers stay below it and are reused.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
    return true;
  }();
  (void)raised;
}

QImage decodePng(const QByteArray& png) {
  QImage image;
  if (!image.loadFromData(png, "PNG")) throw std::runtime_error("not a PNG image");
  return image;
}

void writeReported(const QString& prefix, const QString& path, const QByteArray& bytes,
                   std::function<void()> done) {
  offUiThread<bool>(
      [path, bytes] {
        writeWholeFile(path, bytes);
        return true;
      },
      [prefix, done = std::move(done)](std::optional<bool> written, const QString& error) {
        if (!written) qDebug().noquote() << prefix + QStringLiteral(": ") + error;
        done();
      });
}

}  // namespace exporting

QSizeF ExportService::itemSize(const QGraphicsItem* item) {
  if (const auto* box = dynamic_cast<const LayoutItem*>(item)) return box->size();
  return item->boundingRect().size();
}

}  // namespace korvi
