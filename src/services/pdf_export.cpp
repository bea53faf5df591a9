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

QStringList titlesOf(const std::vector<DiagramPtr>& diagrams) {
  QStringList titles;
  titles.reserve(static_cast<qsizetype>(diagrams.size()));
  for (const auto& diagram : diagrams) titles << QString::fromStdString(diagram->title());
  return titles;
}

struct PdfJob {
  std::vector<DiagramPtr> diagrams;
  std::vector<Recorded> recorded;
  std::map<std::string, QByteArray> captures;
  PdfLayout layout;
  std::function<void()> finish;
};

void reportSkipped(const DiagramPtr& diagram) {
  qDebug().noquote()
      << QStringLiteral("PDF export: skipping %1 (capture failed)").arg(quoted(diagram->title()));
}

void writePdf(std::shared_ptr<PdfJob> job) {
  offUiThread<QByteArray>(
      [job] {
        QByteArray pdf = ExportService::buildPdf(job->diagrams, job->layout, job->captures);
        job->captures.clear();
        return pdf;
      },
      [job](std::optional<QByteArray> pdf, const QString&) {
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

// Encodes the recordings one after another (each on several threads), so the
// lines of failed captures come in list order.
void encodeInTurn(std::shared_ptr<PdfJob> job, std::size_t next) {
  for (; next < job->diagrams.size(); ++next) {
    Recorded& recorded = job->recorded[next];
    if (recorded.recording) break;
    if (!recorded.error.isEmpty()) reportCaptureError(recorded.error);
    reportSkipped(job->diagrams[next]);
  }
  if (next >= job->diagrams.size()) {
    job->recorded.clear();
    writePdf(std::move(job));
    return;
  }
  const RecordingPtr recording = std::exchange(job->recorded[next].recording, nullptr);
  offUiThread<QByteArray>(
      [recording] { return encodeRecording(*recording, true, false).captured; },
      [job, next](std::optional<QByteArray> png, const QString& error) {
        const DiagramPtr& diagram = job->diagrams[next];
        if (png) {
          job->captures[diagram->id()] = std::move(*png);
        } else {
          reportCaptureError(error);
          reportSkipped(diagram);
        }
        encodeInTurn(job, next + 1);
      });
}

}  // namespace

void ExportService::exportAllAsPdf(std::vector<DiagramPtr> diagrams, std::function<void()> done) {
  auto finish = [done = std::move(done)] {
    if (done) done();
  };
  if (diagrams.empty()) {
    finish();
    return;
  }
  allowLargeImages();
  // Frames off screen are built for the export, so every page shows laid-out sizes.
  std::vector<CaptureKeyPtr> keys;
  std::vector<CaptureKey::Hold> holds;
  for (const auto& diagram : diagrams) {
    keys.push_back(DiagramRenderRegistry::instance().get(diagram->id()));
    if (keys.back()) holds.push_back(keys.back()->hold());
  }
  for (const auto& key : keys)
    if (key && key->item() && key->item()->scene()) BuildPhase::flush(key->item()->scene());
  std::map<std::string, QSizeF> sizes;
  for (std::size_t i = 0; i < diagrams.size(); ++i) {
    const auto& diagram = diagrams[i];
    const QGraphicsItem* item = keys[i] ? keys[i]->item() : nullptr;
    const QSizeF laidOut = item ? itemSize(item) : QSizeF();
    sizes[diagram->id()] = laidOut.width() > 0
                               ? laidOut
                               : QSizeF(diagram->width(), LayoutService::estimateHeight(*diagram));
  }
  std::optional<PdfLayout> layout = layoutPdf(diagrams, sizes);
  if (!layout) {
    finish();
    return;
  }
  auto job = std::make_shared<PdfJob>();
  std::vector<std::string> ids;
  for (const auto& diagram : diagrams) ids.push_back(diagram->id());
  // Every frame as it is now, before anything else runs.
  job->recorded = recordFrames(ids, kPdfPixelRatio);
  job->diagrams = std::move(diagrams);
  job->layout = std::move(*layout);
  job->finish = std::move(finish);
  encodeInTurn(std::move(job), 0);
}

}  // namespace korvi
