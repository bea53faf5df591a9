// Where the diagrams go on the PDF's pages.
#include <algorithm>
#include <cmath>
#include <limits>

#include "services/export_service.h"

namespace korvi {

// Divides the scaled height by one page's content height and rounds up. For example, 1.5 content
// heights gives 2 pages. The result is at least 1, including for zero, negative or NaN input, and
// at most kMaxPages.
int ExportService::pdfPageCount(double scaledHeight) {
  const double pages = std::ceil(scaledHeight / PdfPage::kContentHeight);
  if (!(pages >= 1)) return 1;
  return pages >= PdfPage::kMaxPages ? PdfPage::kMaxPages : static_cast<int>(pages);
}

// Uses the bounding box of all diagrams in canvas units. Its width is scaled to the content width,
// but never above kMaxScale. Each box is placed relative to the box's top-left corner. Every
// diagram id must be in `sizes`, because `at` throws otherwise.
std::optional<PdfLayout> ExportService::layoutPdf(const std::vector<DiagramPtr>& diagrams,
                                                  const std::map<std::string, QSizeF>& sizes) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
  for (const auto& diagram : diagrams) {
    const QSizeF size = sizes.at(diagram->id());
    minX = std::min(minX, diagram->position().x);
    minY = std::min(minY, diagram->position().y);
    maxX = std::max(maxX, diagram->position().x + size.width());
    maxY = std::max(maxY, diagram->position().y + size.height());
  }
  const double width = maxX - minX;
  const double height = maxY - minY;
  // Also catches NaN. With no diagrams the width is −inf, so the result is none.
  if (!(width > 0) || !(height > 0)) return std::nullopt;

  PdfLayout layout;
  layout.scale = std::min(PdfPage::kContentWidth / width, PdfPage::kMaxScale);
  layout.pageCount = pdfPageCount(height * layout.scale);
  for (const auto& diagram : diagrams) {
    const QSizeF size = sizes.at(diagram->id());
    layout.boxes[diagram->id()] =
        QRectF((diagram->position().x - minX) * layout.scale,
               (diagram->position().y - minY) * layout.scale, size.width() * layout.scale,
               size.height() * layout.scale);
  }
  return layout;
}

}  // namespace korvi
