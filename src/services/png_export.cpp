// The PNG export: the capture goes on the clipboard on white, then into the
// file the user chooses, as it was taken.
#include <QDebug>

#include <memory>
#include <utility>

#include "services/export_support.h"
#include "services/json_service.h"
#include "utils/filename_sanitizer.h"

namespace korvi {

using namespace exporting;

void ExportService::exportDiagramAsPng(const DiagramPtr& diagram, std::function<void()> done) {
  auto finish = std::make_shared<std::function<void()>>([done = std::move(done)] {
    if (done) done();
  });
  const auto failed = [diagram, finish] {
    qDebug().noquote() << "PNG export: failed to capture diagram" << quoted(diagram->title());
    (*finish)();
  };
  allowLargeImages();
  const RecordingPtr recording = recordFrame(diagram->id(), kPngPixelRatio);
  if (!recording) {
    failed();
    return;
  }
  const QString name =
      sanitizeFileName(QString::fromStdString(diagram->title())) + QStringLiteral(".png");
  // The file and the copy on white come from the same bands of pixels.
  offUiThread<CaptureOutputs>(
      [recording] { return encodeRecording(*recording, true, true); },
      [name, finish, failed](std::optional<CaptureOutputs> encoded, const QString& error) {
        if (!encoded) {
          reportCaptureError(error);
          failed();
          return;
        }
        if (encoded->onWhite.isEmpty()) {
          (*finish)();
          return;
        }
        const QByteArray png = std::move(encoded->captured);
        // Every PNG export also puts the picture on the clipboard, before the dialog.
        putOnClipboard(encoded->onWhite, [png, name, finish](const QString& failure) {
          if (!failure.isEmpty()) {
            (*finish)();
            return;
          }
          fileDialogs().saveFile(QStringLiteral("PNG exportieren"), name, QStringLiteral("png"),
                                 [png, finish](std::optional<QString> path) {
                                   if (path)
                                     writeReported(QStringLiteral("PNG export"), *path, png,
                                                   [finish] { (*finish)(); });
                                   else
                                     (*finish)();
                                 });
        });
      });
}

}  // namespace korvi
