#pragma once

// What the export's parts share: recordings of frames, turning them into PNGs
// off the UI thread, and the small steps every flow takes.

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/export_service.h"
#include "services/png_encoder.h"
#include "toolkit/display_list.h"

namespace korvi::exporting {

// A frame as it was painted at the click, ready to become pixels on any thread.
struct FrameRecording {
  DisplayList list;
  QSize pixels;
};
using RecordingPtr = std::shared_ptr<const FrameRecording>;

// The outcome of recording one frame: a recording, nothing (the frame is not
// drawn: no message), or the error text of a failed capture.
struct Recorded {
  RecordingPtr recording;
  QString error;
};

// Records the frames of `ids` now, on the UI thread, at `pixelRatio`. The export
// flag is raised once around all of them when any frame is drawn, and the
// frames are built with it before they are painted.
std::vector<Recorded> recordFrames(const std::vector<std::string>& ids, double pixelRatio);
// One frame; a failure prints its "Export capture error" line.
RecordingPtr recordFrame(const std::string& id, double pixelRatio);

// The image of a recording, drawn in bands on several threads.
QImage rasterise(const FrameRecording& recording);

// The PNGs of a recording, as captured and over white, as asked; run off the
// UI thread. Throws with the reason of a failed capture.
struct CaptureOutputs {
  QByteArray captured;  // empty unless asked
  QByteArray onWhite;   // empty unless asked, or when compositing failed
};
CaptureOutputs encodeRecording(const FrameRecording& recording, bool captured, bool onWhite);

// Gives the memory that worker threads freed back to the system (the C
// library keeps it in their arenas otherwise).
void releaseFreedMemory();

// Prints "Export capture error: " and the text.
void reportCaptureError(const QString& error);
QString quoted(const std::string& title);

// Qt refuses to decode large images by default; the PDF decodes its captures.
// The limit is process-wide, so it is raised on the UI thread, once; large
// buffers go back to the system as soon as they are freed from then on.
void allowLargeImages();
// Throws when the bytes are no PNG.
QImage decodePng(const QByteArray& png);

// The PDF of the diagrams' pictures at their boxes: `captured` tells whether a
// diagram has a picture, `picture` makes it (a null image leaves it out).
QByteArray writePdfPages(const std::vector<DiagramPtr>& diagrams, const PdfLayout& layout,
                         const std::function<bool(const std::string&)>& captured,
                         const std::function<QImage(const std::string&)>& picture);

// Runs `work` on a pool thread and hands its result, or none and the error
// when it threw, to `done` on the UI thread.
template <class Result>
void offUiThread(std::function<Result()> work,
                 std::function<void(std::optional<Result>, const QString& error)> done) {
  QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)]() mutable {
    std::optional<Result> result;
    QString error;
    try {
      // What the work holds (a recording, the bytes of a file) goes as soon
      // as it is done, before `done` runs, not whenever the pool drops this task.
      result = std::exchange(work, nullptr)();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = QStringLiteral("unknown error");
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done), result = std::move(result), error]() mutable {
          done(std::move(result), error);
        },
        Qt::QueuedConnection);
  });
}

// Writes the file off the UI thread, then calls `done` on it; a failure is one
// line, `prefix` followed by ": " and the error.
void writeReported(const QString& prefix, const QString& path, const QByteArray& bytes,
                   std::function<void()> done);

}  // namespace korvi::exporting
