// The exported pictures of a generated document against the same frames
// painted in this run the straightforward way: each frame body's item subtree
// painted in one go into one image, with the export flag raised as a capture
// raises it. The PNG file and the clipboard copy on white must equal that
// painting pixel for pixel. The PDF is compared with one built the simple way
// from those paintings (one writer, the A4 page layout, each picture placed at
// its box), both rasterised by pdftoppm.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>

#include "documents.h"
#include "platform/qt_platform.h"
#include "providers/canvas_provider.h"
#include "providers/ui_state_provider.h"
#include "services/diagram_render_registry.h"
#include "services/export_flag.h"
#include "services/export_service.h"
#include "state/provider.h"
#include "test_support.h"
#include "toolkit/layout_item.h"
#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"

namespace korvi {
namespace {

using test::waitUntil;

// An export waits as long as it takes; the test's own time limit ends a hang.
constexpr int kNoDeadline = -1;

// Pixel ratios and A4 page geometry in points, as the export promises them.
constexpr double kPngRatio = 3, kPdfRatio = 2;
constexpr double kPageWidth = 595.275590551181, kPageHeight = 841.8897637795275;
constexpr double kLeft = 20, kTop = 36, kRight = 20, kBottom = 20;
constexpr double kContentWidth = 555.28, kContentHeight = 785.89;
constexpr double kNarrowestLayout = 754;  // canvas units that fill the content width at most

// The item and its visible descendants in stacking order, the way the scene
// draws them: children behind the item, the item, the others; each clipped
// where an ancestor clips its children.
void paintSubtree(QPainter& painter, QGraphicsItem* item, QGraphicsItem* root,
                  const QTransform& base) {
  if (!item->isVisible()) return;
  const QTransform toImage = (item == root ? QTransform() : item->itemTransform(root)) * base;
  painter.save();
  if (item->flags() & QGraphicsItem::ItemClipsChildrenToShape) {
    painter.setTransform(toImage);
    painter.setClipPath(item->shape(), Qt::IntersectClip);
  }
  const auto behind = [](const QGraphicsItem* child) {
    return child->zValue() < 0 || (child->flags() & QGraphicsItem::ItemStacksBehindParent);
  };
  const QList<QGraphicsItem*> children = item->childItems();  // in stacking order
  for (QGraphicsItem* child : children)
    if (behind(child)) paintSubtree(painter, child, root, base);
  if (!(item->flags() & QGraphicsItem::ItemHasNoContents)) {
    painter.save();
    painter.setTransform(toImage);
    painter.setOpacity(item->effectiveOpacity() / root->effectiveOpacity());
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    item->paint(&painter, &option, nullptr);
    painter.restore();
  }
  for (QGraphicsItem* child : children)
    if (!behind(child)) paintSubtree(painter, child, root, base);
  painter.restore();
}

QSizeF laidOutSize(const std::string& diagramId) {
  const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(diagramId);
  const auto* body = key ? dynamic_cast<const LayoutItem*>(key->item()) : nullptr;
  return body ? body->size() : QSizeF();
}

// The frame of the diagram painted at once: ceil(w·r) × ceil(h·r) pixels,
// transparent where the frame draws nothing.
QImage paintFrame(const std::string& diagramId, double ratio) {
  const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(diagramId);
  QGraphicsItem* body = key ? key->item() : nullptr;
  if (!body) return {};
  const QSizeF size = laidOutSize(diagramId);
  QImage image(static_cast<int>(std::ceil(size.width() * ratio)),
               static_cast<int>(std::ceil(size.height() * ratio)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  paintSubtree(painter, body, body, QTransform::fromScale(ratio, ratio));
  return image;
}

QImage onWhite(const QImage& image) {
  QImage white(image.size(), QImage::Format_RGB32);
  white.fill(Qt::white);
  QPainter painter(&white);
  painter.drawImage(0, 0, image);
  return white;
}

// How far two pictures may differ: no channel by more than `step`, and at most
// `pixels` pixels at all. The default is pixel for pixel.
struct Tolerance {
  int step = 0;
  qsizetype pixels = 0;
};

void expectAlike(const QImage& actual, const QImage& expected, const std::string& what,
                 Tolerance tolerance = {}) {
  ASSERT_FALSE(actual.isNull()) << what;
  ASSERT_FALSE(expected.isNull()) << what;
  ASSERT_EQ(actual.size(), expected.size()) << what;
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  qsizetype differing = 0;
  int largest = 0;
  std::ostringstream first;
  for (int y = 0; y < a.height(); ++y) {
    const auto* got = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* want = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (got[x] == want[x]) continue;
      const int step = std::max({std::abs(qRed(got[x]) - qRed(want[x])),
                                 std::abs(qGreen(got[x]) - qGreen(want[x])),
                                 std::abs(qBlue(got[x]) - qBlue(want[x])),
                                 std::abs(qAlpha(got[x]) - qAlpha(want[x]))});
      if (differing++ == 0)
        first << std::hex << got[x] << " instead of " << want[x] << std::dec << " at " << x << ","
              << y;
      largest = std::max(largest, step);
    }
  }
  EXPECT_TRUE(differing <= tolerance.pixels && largest <= tolerance.step)
      << what << ": " << differing << " pixels differ, by up to " << largest
      << " steps (allowed: " << tolerance.pixels << " pixels by " << tolerance.step
      << "); first " << first.str();
}

class ExportIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_ = new KorviCanvasState(scope_, KorviCanvas{&transformation_}, &window_);
    canvas_->resize(1000, 600);
    window_.resize(1000, 600);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // A nested diagram tall enough to cross a PDF page boundary, and a small
    // one beside it.
    std::vector<DiagramPtr> diagrams{
        bench::nestedDiagram(48, 420, "Sortieren & Suchen"),
        DiagramModel::create({520, 120}, 2, 300,
                             {.title = "Klein",
                              .children = makeElementList({KorviElement::create(
                                  "x := 1", KorviElementType::instruction)})})};
    scope_.read(canvasProvider).loadState(CanvasState::create(makeDiagramList(std::move(diagrams))));
    // Selected, the frame has a wider border; the pictures must show the plain one.
    scope_.read(uiStateProvider).selectDiagram(this->diagrams()->front()->id());
    settle();
    ExportService::setChannelSender([this](const std::string&, codec::Bytes message,
                                           std::function<void(std::optional<codec::Bytes>)> reply) {
      const auto call = codec::decodeMethodCall(message.data(), message.size());
      const std::string* path = call ? call->argument.find("fileName")->get<std::string>() : nullptr;
      QFile file(path ? QString::fromStdString(*path) : QString());
      if (file.open(QIODevice::ReadOnly)) clipboard_ = file.readAll();
      reply(codec::encodeSuccess(codec::Value()));
    });
  }
  void TearDown() override {
    ExportService::setChannelSender({});
    delete canvas_;
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      canvas_->flush();
      QCoreApplication::processEvents();
    }
  }
  DiagramList diagrams() { return scope_.read(canvasProvider).state()->diagrams(); }

  // The frame painted at once while the export flag is up, as a capture sees it.
  QImage referenceFrame(const std::string& diagramId, double ratio) {
    exportingNotifier().raise();
    settle();
    QImage image = paintFrame(diagramId, ratio);
    exportingNotifier().lower();
    settle();
    return image;
  }

  QStringList rasterise(const QString& pdf, const QString& prefix) {
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                    dir_.filePath(prefix)});
    if (!pdftoppm.waitForFinished(-1) || pdftoppm.exitStatus() != QProcess::NormalExit ||
        pdftoppm.exitCode() != 0)
      return {};
    QStringList pages =
        QDir(dir_.path()).entryList({prefix + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (QString& page : pages) page = dir_.filePath(page);
    return pages;
  }

  QWidget window_;
  ProviderScope scope_{makeQtPlatform(&window_, nullptr)};
  Transformation transformation_;
  KorviCanvasState* canvas_ = nullptr;
  QByteArray clipboard_;
  QTemporaryDir dir_;
};

TEST_F(ExportIdentityTest, PngFileAndClipboardCopyAreTheFramePaintedAtOnce) {
  test::ScopedDialogs dialogs;
  dialogs->answer = dir_.filePath(QStringLiteral("frame.png"));
  bool done = false;
  const DiagramPtr diagram = diagrams()->front();
  ExportService::exportDiagramAsPng(diagram, [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }, kNoDeadline));
  const QImage file(*dialogs->answer, "PNG");
  const QImage copy = QImage::fromData(clipboard_, "PNG");
  const QImage reference = referenceFrame(diagram->id(), kPngRatio);
  ASSERT_FALSE(reference.isNull());
  const QSizeF size = laidOutSize(diagram->id());
  EXPECT_EQ(reference.size(), QSize(static_cast<int>(std::ceil(size.width() * 3)),
                                    static_cast<int>(std::ceil(size.height() * 3))));

  EXPECT_TRUE(file.hasAlphaChannel());
  expectAlike(file, reference, "the PNG file");
  EXPECT_FALSE(copy.hasAlphaChannel());
  expectAlike(copy, onWhite(reference), "the clipboard copy");
}

TEST_F(ExportIdentityTest, PdfPagesRasteriseAsTheFramesPlacedOnPlainPages) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
    GTEST_FAIL() << "pdftoppm (poppler-utils) is needed";
  test::ScopedDialogs dialogs;
  dialogs->answer = dir_.filePath(QStringLiteral("export.pdf"));
  bool done = false;
  const DiagramList all = diagrams();
  ExportService::exportAllAsPdf(std::vector<DiagramPtr>(all->begin(), all->end()),
                                [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }, kNoDeadline));

  // The layout from its definition: the bounding box of the laid-out frames,
  // the scale that fits it to the content width (754 units at most), and one
  // page per band of the content height.
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  for (const DiagramPtr& diagram : *all) {
    const QSizeF size = laidOutSize(diagram->id());
    ASSERT_GT(size.width(), 0);
    minX = std::min(minX, diagram->position().x);
    minY = std::min(minY, diagram->position().y);
    maxX = std::max(maxX, diagram->position().x + size.width());
    maxY = std::max(maxY, diagram->position().y + size.height());
  }
  const double scale = std::min(kContentWidth / (maxX - minX), kContentWidth / kNarrowestLayout);
  const int pages = static_cast<int>(std::ceil((maxY - minY) * scale / kContentHeight));
  ASSERT_EQ(pages, 2) << "the document no longer crosses a page boundary";

  QFile simple(dir_.filePath(QStringLiteral("simple.pdf")));
  ASSERT_TRUE(simple.open(QIODevice::WriteOnly));
  {
    QPdfWriter writer(&simple);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point, QString(),
                  QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(kLeft, kTop, kRight, kBottom), QPageLayout::Point));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    std::vector<QImage> frames;
    for (const DiagramPtr& diagram : *all) frames.push_back(referenceFrame(diagram->id(), kPdfRatio));
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      painter.setClipRect(QRectF(0, 0, kPageWidth - kLeft - kRight, kPageHeight - kTop - kBottom));
      for (std::size_t i = 0; i < all->size(); ++i) {
        const DiagramPtr& diagram = all->at(i);
        const QSizeF box = laidOutSize(diagram->id()) * scale;
        const QPointF at((diagram->position().x - minX) * scale,
                         (diagram->position().y - minY) * scale - page * kContentHeight);
        painter.drawImage(QRectF(at, QSizeF(frames[i].size()).scaled(box, Qt::KeepAspectRatio)),
                          frames[i]);
      }
    }
  }
  simple.close();

  const QStringList exported = rasterise(*dialogs->answer, QStringLiteral("exported"));
  const QStringList expected = rasterise(simple.fileName(), QStringLiteral("simple"));
  ASSERT_EQ(expected.size(), pages) << "pdftoppm failed";
  ASSERT_EQ(exported.size(), pages);
  for (int i = 0; i < pages; ++i) {
    const QImage page(exported[i]);
    // The two documents place the same pictures by their own arithmetic, so an
    // edge may land a rounding step apart: one step per channel on at most one
    // pixel in a thousand.
    expectAlike(page, QImage(expected[i]), "PDF page " + std::to_string(i + 1),
                {.step = 1, .pixels = qsizetype(page.width()) * page.height() / 1000});
  }
}

}  // namespace
}  // namespace korvi
