// The PDF export: every diagram captured at the click, laid out on A4 pages,
// written where the user chooses.
#include <QDebug>
#include <QGraphicsItem>
#include <QGraphicsScene>

#include <map>
#include <memory>
#include <utility>

#include "services/diagram_render_registry.h"
#include "services/export_support.h"
#include "services/json_service.h"
#include "services/layout_service.h"
#include "toolkit/build_phase.h"
#include "utils/filename_sanitizer.h"

namespace korvi {
namespace {

using namespace exporting;

// Collects the titles in the diagrams' order, as QString, for the suggested file name.
QStringList titlesOf(const std::vector<DiagramPtr>& diagrams) {
  QStringList titles;
  titles.reserve(static_cast<qsizetype>(diagrams.size()));
  for (const auto& diagram : diagrams) titles << QString::fromStdString(diagram->title());
  return titles;
}

// Shared between the worker and the UI-thread callback. `recordings` holds only the diagrams whose
// capture succeeded, keyed by id, and `finish` ends the export.
struct PdfJob {
  std::vector<DiagramPtr> diagrams;
  std::map<std::string, RecordingPtr> recordings;
  PdfLayout layout;
  std::function<void()> finish;
};

void reportSkipped(const DiagramPtr& diagram) {
  qDebug().noquote()
      << QStringLiteral("PDF export: skipping %1 (capture failed)").arg(quoted(diagram->title()));
}

// The pictures are drawn from the recordings while the pages are written, one
// at a time, each in bands on several threads.
void writePdf(std::shared_ptr<PdfJob> job) {
  offUiThread<QByteArray>(
      [job] {
        // Tells the page writer which ids have a recording. Diagrams missing from the map are left
        // off every page, though their box keeps its place.
        const auto captured = [&](const std::string& id) { return job->recordings.count(id) > 0; };
        const auto picture = [&](const std::string& id) {
          // Takes the recording out of the map, so the job no longer holds it. The local copy goes
          // when this call returns.
          const RecordingPtr recording = std::exchange(job->recordings.at(id), nullptr);
          try {
            // The writer wants straight alpha; converted in place, the
            // picture is held once.
            QImage image = rasterise(*recording);
            image.convertTo(QImage::Format_ARGB32);
            return image;
          } catch (const std::exception& error) {
            reportCaptureError(QString::fromUtf8(error.what()));
            // The skip line is written for each diagram with this id.
            for (const auto& diagram : job->diagrams)
              if (diagram->id() == id) reportSkipped(diagram);
            // The writer leaves a null image off the page.
            return QImage();
          }
        };
        QByteArray pdf = writePdfPages(job->diagrams, job->layout, captured, picture);
        // Any recording not yet drawn is dropped before the memory is handed back.
        job->recordings.clear();
        releaseFreedMemory();
        return pdf;
      },
      [job](std::optional<QByteArray> pdf, const QString&) {
        // With no bytes from the worker, the export ends without a save dialog.
        if (!pdf) {
          job->finish();
          return;
        }
        const QString name =
            joinDiagramTitlesForFilename(titlesOf(job->diagrams)) + QStringLiteral(".pdf");
        fileDialogs().saveFile(QStringLiteral("PDF exportieren"), name, QStringLiteral("pdf"),
                               [pdf = std::move(*pdf), job](std::optional<QString> path) {
                                 if (path)
                                   writeReported(QStringLiteral("PDF export"), *path, pdf,
                                                 job->finish);
                                 else
                                   job->finish();
                               });
      });
}

}  // namespace

void ExportService::exportAllAsPdf(std::vector<DiagramPtr> diagrams, std::function<void()> done) {
  // Wraps `done` so that an empty callback is simply not called.
  auto finish = [done = std::move(done)] {
    if (done) done();
  };
  // No diagrams: the export ends at once, with no dialog.
  if (diagrams.empty()) {
    finish();
    return;
  }
  allowLargeImages();
  // Frames off screen are built for the export, so every page shows laid-out sizes.
  std::vector<CaptureKeyPtr> keys;
  // The holds live until this call returns, so they cover the flush, the size reading and the
  // recording below.
  std::vector<CaptureKey::Hold> holds;
  for (const auto& diagram : diagrams) {
    keys.push_back(DiagramRenderRegistry::instance().get(diagram->id()));
    if (keys.back()) holds.push_back(keys.back()->hold());
  }
  // Flushed before any size is read from the frames.
  for (const auto& key : keys)
    if (key && key->item() && key->item()->scene()) BuildPhase::flush(key->item()->scene());
  std::map<std::string, QSizeF> sizes;
  for (std::size_t i = 0; i < diagrams.size(); ++i) {
    const auto& diagram = diagrams[i];
    const QGraphicsItem* item = keys[i] ? keys[i]->item() : nullptr;
    const QSizeF laidOut = item ? itemSize(item) : QSizeF();
    // A diagram with no frame, or a frame of zero width, falls back to its model width and
    // estimated height. For example, width 200 with one instruction gives 200 × 61.
    sizes[diagram->id()] = laidOut.width() > 0
                               ? laidOut
                               : QSizeF(diagram->width(), LayoutService::estimateHeight(*diagram));
  }
  // No layout (empty width or height) ends the export without a dialog.
  std::optional<PdfLayout> layout = layoutPdf(diagrams, sizes);
  if (!layout) {
    finish();
    return;
  }
  auto job = std::make_shared<PdfJob>();
  std::vector<std::string> ids;
  for (const auto& diagram : diagrams) ids.push_back(diagram->id());
  // Every frame as it is now, before anything else runs.
  std::vector<Recorded> recorded = recordFrames(ids, kPdfPixelRatio);
  // `recorded` is indexed like `ids`. A failed capture is reported and kept out of `recordings`.
  for (std::size_t i = 0; i < diagrams.size(); ++i) {
    if (recorded[i].recording) {
      job->recordings[ids[i]] = std::move(recorded[i].recording);
      continue;
    }
    // An empty error text means only the skip line is written.
    if (!recorded[i].error.isEmpty()) reportCaptureError(recorded[i].error);
    reportSkipped(diagrams[i]);
  }
  // Moved only after the loop above, which still reads `diagrams`.
  job->diagrams = std::move(diagrams);
  job->layout = std::move(*layout);
  job->finish = std::move(finish);
  writePdf(std::move(job));
}

}  // namespace korvi
