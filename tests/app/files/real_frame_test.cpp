// Captures of a real diagram frame on a real canvas: the size, the corners and
// the frame drawn with the export flag raised.
#include <QApplication>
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

TEST(RealFrameCaptureTest, TakesTheFrameBodyWithoutSelectionEmphasisWhateverTheZoom) {
  QWidget window;
  ProviderScope scope(makeQtPlatform(&window, nullptr));
  Transformation transformation;
  auto* canvas = new KorviCanvasState(scope, KorviCanvas{&transformation}, &window);
  canvas->resize(1000, 600);
  window.resize(1000, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::string id = scope.read(canvasProvider).state()->diagrams()->front()->id();
  scope.read(uiStateProvider).selectDiagram(id);
  transformation.setMatrix(QTransform::fromScale(1.7, 1.7));
  canvas->flush();
  QCoreApplication::processEvents();

  const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(id);
  ASSERT_TRUE(key && key->item());
  const QSizeF size = ExportService::itemSize(key->item());
  ASSERT_GT(size.width(), 0);
  // What the frame looks like selected, outside a capture.
  const QImage selected = ExportService::renderItem(key->item(), 3);

  std::optional<QByteArray> png;
  bool done = false;
  ExportService::captureAsPng(id, 3, [&](std::optional<QByteArray> bytes) {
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
  delete canvas;
}

}  // namespace
}  // namespace korvi
