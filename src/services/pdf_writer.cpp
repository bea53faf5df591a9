// The PDF document: A4 pages, each showing its band of the scaled layout.
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "services/export_support.h"

namespace korvi {

namespace exporting {

QByteArray writePdfPages(const std::vector<DiagramPtr>& diagrams, const PdfLayout& layout,
                         const std::function<bool(const std::string&)>& captured,
                         const std::function<QImage(const std::string&)>& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one painter unit per point
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(PdfPage::kWidth, PdfPage::kHeight), QPageSize::Point, QString(),
                  QPageSize::ExactMatch),
        QPageLayout::Portrait,
        QMarginsF(PdfPage::kMarginLeft, PdfPage::kMarginTop, PdfPage::kMarginRight,
                  PdfPage::kMarginBottom),
        QPageLayout::Point));
    const QRectF content(0, 0, PdfPage::kWidth - PdfPage::kMarginLeft - PdfPage::kMarginRight,
                         PdfPage::kHeight - PdfPage::kMarginTop - PdfPage::kMarginBottom);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each picture is made once, on the first page that shows it, and the
    // same image is drawn on every later page (the writer then embeds it
    // once); it goes after the last page that shows it.
    std::map<std::string, QImage> decoded;
    for (int page = 0; page < layout.pageCount; ++page) {
      if (page > 0) writer.newPage();
      const double top = page * PdfPage::kContentHeight;
      const double bottom = top + PdfPage::kContentHeight;
      painter.setClipRect(content);
      for (const auto& diagram : diagrams) {
        if (!captured(diagram->id())) continue;
        const QRectF box = layout.boxes.at(diagram->id());
        if (box.bottom() <= top || box.top() >= bottom) continue;
        QImage& image = decoded[diagram->id()];
        if (image.isNull()) image = picture(diagram->id());
        if (image.isNull()) continue;
        QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(box.left(), box.top() - top), fitted), image);
      }
      for (auto it = decoded.begin(); it != decoded.end();) {
        if (layout.boxes.at(it->first).bottom() <= bottom)
          it = decoded.erase(it);
        else
          ++it;
      }
    }
    painter.end();
  }
  return bytes;
}

}  // namespace exporting

QByteArray ExportService::buildPdf(const std::vector<DiagramPtr>& diagrams,
                                   const PdfLayout& layout,
                                   const std::map<std::string, QByteArray>& captures) {
  return exporting::writePdfPages(
      diagrams, layout, [&](const std::string& id) { return captures.count(id) > 0; },
      [&](const std::string& id) { return exporting::decodePng(captures.at(id)); });
}

}  // namespace korvi
