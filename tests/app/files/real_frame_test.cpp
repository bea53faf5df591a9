// Captures of a real diagram frame on a real canvas: the size, the corners, the
// frame drawn with the export flag raised, the pixels per canvas unit that the
// PDF export embeds, the document as it was at the click whatever is edited
// meanwhile, and frames too wide to capture.
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>

#include "documents.h"
#include "platform/qt_platform.h"
#include "providers/canvas_provider.h"
#include "providers/ui_state_provider.h"
#include "services/diagram_render_registry.h"
#include "services/export_flag.h"
#include "services/export_service.h"
#include "services/json_service.h"
#include "services/subtree_painter.h"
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


// A real canvas showing `document`, with a clipboard that keeps what it is given.
class RealCanvasExport : public ::testing::Test {
 protected:
  void show(CanvasStatePtr document) {
    canvas_ = new KorviCanvasState(scope_, KorviCanvas{&transformation_}, &window_);
    canvas_->resize(1000, 600);
    window_.resize(1000, 600);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    notifier().loadState(std::move(document));
    settle();
    ExportService::setChannelSender([this](const std::string&, codec::Bytes,
                                           std::function<void(std::optional<codec::Bytes>)> reply) {
      if (onClipboard) std::exchange(onClipboard, nullptr)();
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [reply = std::move(reply)] { reply(codec::encodeSuccess(codec::Value())); },
          Qt::QueuedConnection);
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
  CanvasNotifier& notifier() { return scope_.read(canvasProvider); }
  DiagramPtr diagram() { return notifier().state()->diagrams()->front(); }
  static QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

  QWidget window_;
  ProviderScope scope_{makeQtPlatform(&window_, nullptr)};
  Transformation transformation_;
  KorviCanvasState* canvas_ = nullptr;
  std::function<void()> onClipboard;  // runs when the clipboard is asked
  test::ScopedDialogs dialogs_;
  QTemporaryDir dir_;
};

TEST_F(RealCanvasExport, TheFileShowsTheDocumentAtTheClickWhateverIsEditedMeanwhile) {
  show(CanvasState::create(makeDiagramList({bench::nestedDiagram(40, 500, "Haupt")})));
  const std::string id = diagram()->id();
  const std::string edited = diagram()->children()->at(0)->id();
  const std::string deleted = diagram()->children()->at(1)->id();
  const std::size_t blocks = diagram()->children()->size();
  // The state at the click, captured while nothing changes.
  std::optional<QByteArray> reference;
  bool captured = false;
  ExportService::captureAsPng(id, 3, [&](std::optional<QByteArray> png) {
    reference = std::move(png);
    captured = true;
  });
  ASSERT_TRUE(waitUntil([&] { return captured; }));
  ASSERT_TRUE(reference);

  // An edit right after the click, a delete while the clipboard is asked, and
  // an undo of the delete a turn later; the frame shows each at once.
  dialogs_->answer = dir_.filePath(QStringLiteral("haupt.png"));
  bool done = false;
  ExportService::exportDiagramAsPng(diagram(), [&] { done = true; });
  notifier().updateElementText(id, edited, "geändert und viel länger als vorher");
  settle();
  onClipboard = [&] {
    notifier().deleteElement(id, deleted);
    canvas_->flush();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          notifier().undo();
          canvas_->flush();
        },
        Qt::QueuedConnection);
  };
  ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
  EXPECT_FALSE(onClipboard);  // the clipboard was asked

  const QImage file(*dialogs_->answer, "PNG");
  ASSERT_FALSE(file.isNull());
  EXPECT_EQ(argb(file), argb(QImage::fromData(*reference, "PNG")));
  // The editor keeps the edit, the delete is undone, and the frame shows both.
  settle();
  const DiagramPtr now = diagram();
  ASSERT_EQ(now->children()->size(), blocks);
  EXPECT_EQ(now->children()->at(0)->text(), "geändert und viel länger als vorher");
  EXPECT_EQ(now->children()->at(1)->id(), deleted);
  const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(id);
  ASSERT_TRUE(key && key->item());
  EXPECT_NE(argb(ExportService::renderItem(key->item(), 3)), argb(file));
}

// The recorded capture, drawn in bands on several threads, has the pixels of
// the frame painted straight into one image.
TEST_F(RealCanvasExport, ACaptureHasThePixelsOfTheFramePaintedDirectly) {
  show(CanvasState::create(makeDiagramList({bench::nestedDiagram(120, 420, "Haupt")})));
  const CaptureKeyPtr key = DiagramRenderRegistry::instance().get(diagram()->id());
  ASSERT_TRUE(key && key->item());
  for (double ratio : {3.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QSizeF size = ExportService::itemSize(key->item());
    QImage direct(static_cast<int>(std::ceil(size.width() * ratio)),
                  static_cast<int>(std::ceil(size.height() * ratio)),
                  QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    QPainter painter(&direct);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    paintSubtree(key->item(), &painter, ratio);
    painter.end();
    const QImage captured = ExportService::renderItem(key->item(), ratio);
    ASSERT_EQ(captured.size(), direct.size());
    int differing = 0;
    QPoint first;
    for (int y = 0; y < direct.height(); ++y)
      for (int x = 0; x < direct.width(); ++x)
        if (captured.pixel(x, y) != direct.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
  }
}

// Widths from a file far beyond what a picture can hold: each export says the
// capture failed, in the lines of a failed capture, and nothing else happens.
TEST_F(RealCanvasExport, AFrameTooWideToCaptureFailsTheExportWithItsLines) {
  for (const char* width : {"1000000.0", "1e300"}) {
    SCOPED_TRACE(width);
    const QByteArray file = QByteArray(R"({"canvas": {"diagrams": [{"id": "d1", "title": "Breit",
        "position": {"x": 40.0, "y": 40.0}, "width": )") + width +
        R"(, "zIndex": 0, "children": [{"id": "e1", "type": "instruction", "text": "Anweisung",
        "children": [], "trueBranch": [], "falseBranch": []}]}]}})";
    delete std::exchange(canvas_, nullptr);
    show(JsonService::decode(file));
    dialogs_->answer = dir_.filePath(QStringLiteral("breit"));
    const struct {
      const char* flow;
      std::function<void(std::function<void()>)> run;
      QString last;
    } flows[] = {
        {"png", [&](std::function<void()> done) { ExportService::exportDiagramAsPng(diagram(), done); },
         QStringLiteral("PNG export: failed to capture diagram \"Breit\"")},
        {"pdf",
         [&](std::function<void()> done) { ExportService::exportAllAsPdf({diagram()}, done); },
         QStringLiteral("PDF export: skipping \"Breit\" (capture failed)")},
    };
    for (const auto& flow : flows) {
      SCOPED_TRACE(flow.flow);
      test::DebugCapture debug;
      bool done = false;
      flow.run([&] { done = true; });
      ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
      // A frame the canvas lays out is too large to capture; one it cannot lay
      // out is not drawn, and the capture yields nothing without a message.
      const QStringList lines = debug.lines();
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_EQ(lines.back(), flow.last);
      for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith("Export capture error: the picture is too large ("))
            << lines[i].toStdString();
      if (std::string_view(width) == "1000000.0") {
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        const double ratio = std::string_view(flow.flow) == "png" ? 3 : 2;
        const QSizeF size =
            ExportService::itemSize(DiagramRenderRegistry::instance().get("d1")->item());
        EXPECT_EQ(lines[0], QStringLiteral("Export capture error: the picture is too large "
                                           "(%1 × %2 pixels)")
                                .arg(1e6 * ratio, 0, 'g', 15)
                                .arg(std::ceil(size.height() * ratio), 0, 'g', 15));
      }
      EXPECT_FALSE(exportingNotifier().value());
    }
  }
}

}  // namespace
}  // namespace korvi
