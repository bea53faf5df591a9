// Captures of a real diagram frame on a real canvas: the size, the corners, the
// frame drawn with the export flag raised, and the pixels per canvas unit that
// the PDF export embeds.
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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

// The canvas's first diagram, selected, at zoom 1.7.
class RealFrameCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_ = new KorviCanvasState(scope_, KorviCanvas{&transformation_}, &window_);
    canvas_->resize(1000, 600);
    window_.resize(1000, 600);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    id_ = scope_.read(canvasProvider).state()->diagrams()->front()->id();
    scope_.read(uiStateProvider).selectDiagram(id_);
    transformation_.setMatrix(QTransform::fromScale(1.7, 1.7));
    canvas_->flush();
    QCoreApplication::processEvents();
  }
  void TearDown() override { delete canvas_; }

  // The frame's laid-out size in canvas units.
  QSizeF frameSize() const {
    const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(id_);
    const auto* item = key ? dynamic_cast<const LayoutItem*>(key->item()) : nullptr;
    return item ? item->size() : QSizeF();
  }

  QWidget window_;
  ProviderScope scope_{makeQtPlatform(&window_, nullptr)};
  Transformation transformation_;
  KorviCanvasState* canvas_ = nullptr;
  std::string id_;
};

TEST_F(RealFrameCaptureTest, TakesTheFrameBodyWithoutSelectionEmphasisWhateverTheZoom) {
  const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(id_);
  ASSERT_TRUE(key && key->item());
  const QSizeF size = ExportService::itemSize(key->item());
  ASSERT_GT(size.width(), 0);
  // What the frame looks like selected, outside a capture.
  const QImage selected = ExportService::renderItem(key->item(), 3);

  std::optional<QByteArray> png;
  bool done = false;
  ExportService::captureAsPng(id_, 3, [&](std::optional<QByteArray> bytes) {
    png = std::move(bytes);
    done = true;
  });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_TRUE(png);
  const QImage captured =
      QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(captured.size(), QSize(static_cast<int>(std::ceil(size.width() * 3)),
                                   static_cast<int>(std::ceil(size.height() * 3))));
  EXPECT_EQ(qAlpha(captured.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(captured.pixel(captured.width() / 2, captured.height() / 2)), 255);
  EXPECT_NE(captured, selected.convertToFormat(QImage::Format_ARGB32_Premultiplied));

  // The capture is the frame as drawn with the flag raised.
  exportingNotifier().set(true);
  const QImage flagged = ExportService::renderItem(key->item(), 3);
  exportingNotifier().set(false);
  EXPECT_EQ(captured, flagged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The pixel sizes of the images a PDF embeds, from their dictionaries.
std::vector<QSize> embeddedImageSizes(const QByteArray& pdf) {
  static const QRegularExpression object(QStringLiteral("\\bobj\\b(.*?)\\bstream\\b"),
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression width(QStringLiteral("/Width\\s+(\\d+)"));
  static const QRegularExpression height(QStringLiteral("/Height\\s+(\\d+)"));
  std::vector<QSize> sizes;
  const QString text = QString::fromLatin1(pdf);
  for (auto it = object.globalMatch(text); it.hasNext();) {
    const QString dictionary = it.next().captured(1);
    if (!dictionary.contains(QRegularExpression(QStringLiteral("/Subtype\\s*/Image")))) continue;
    sizes.emplace_back(width.match(dictionary).captured(1).toInt(),
                       height.match(dictionary).captured(1).toInt());
  }
  return sizes;
}

// The PDF holds each diagram as captured at 2 pixels per canvas unit, whatever
// the zoom: ceil(w × 2) by ceil(h × 2).
TEST_F(RealFrameCaptureTest, PdfEmbedsTheFrameAtTwoPixelsPerCanvasUnit) {
  const QSizeF size = frameSize();
  ASSERT_GT(size.width(), 0);
  QTemporaryDir dir;
  test::ScopedDialogs dialogs;
  dialogs->answer = dir.filePath(QStringLiteral("all.pdf"));
  bool done = false;
  const DiagramList diagrams = scope_.read(canvasProvider).state()->diagrams();
  ExportService::exportAllAsPdf(std::vector<DiagramPtr>(diagrams->begin(), diagrams->end()),
                                [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
  QFile file(*dialogs->answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::vector<QSize> images = embeddedImageSizes(file.readAll());
  ASSERT_FALSE(images.empty());
  const QSize expected(static_cast<int>(std::ceil(size.width() * 2)),
                       static_cast<int>(std::ceil(size.height() * 2)));
  for (const QSize& image : images) {  // an alpha mask too
    EXPECT_EQ(image, expected) << image.width() << " x " << image.height() << " instead of "
                               << expected.width() << " x " << expected.height();
  }
}

}  // namespace
}  // namespace korvi
