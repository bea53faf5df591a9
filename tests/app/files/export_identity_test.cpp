// The exported pictures of a generated document, pixel for pixel against
// reference files made with an earlier, straightforward export: the PNG file,
// the clipboard copy on white, and every PDF page rasterised by pdftoppm.
//
// KORVI_WRITE_EXPORT_REFERENCE=1 writes the references instead of comparing.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "documents.h"
#include "platform/qt_platform.h"
#include "providers/canvas_provider.h"
#include "services/export_service.h"
#include "state/provider.h"
#include "test_support.h"
#include "toolkit/layout_item.h"
#include "toolkit/transformation.h"
#include "widgets/canvas/korvi_canvas.h"

namespace korvi {
namespace {

using test::waitUntil;

bool writing() { return qEnvironmentVariableIntValue("KORVI_WRITE_EXPORT_REFERENCE") == 1; }

QString referencePath(const QString& name) {
  return QDir(QStringLiteral(KORVI_EXPORT_REFERENCE_DIR)).filePath(name);
}

// Compares (or writes) one picture; reports the first differing pixel.
void expectSamePixels(const QImage& actual, const QString& name) {
  ASSERT_FALSE(actual.isNull()) << name.toStdString();
  if (writing()) {
    ASSERT_TRUE(actual.save(referencePath(name), "PNG"));
    return;
  }
  const QImage expected = QImage(referencePath(name)).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(expected.isNull()) << "missing reference " << name.toStdString();
  const QImage got = actual.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(got.size(), expected.size()) << name.toStdString();
  for (int y = 0; y < got.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(got.constScanLine(y));
    const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    for (int x = 0; x < got.width(); ++x)
      ASSERT_EQ(a[x], e[x]) << name.toStdString() << " differs at " << x << "," << y;
  }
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
    for (int i = 0; i < 3; ++i) {
      canvas_->flush();
      QCoreApplication::processEvents();
    }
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
  DiagramList diagrams() { return scope_.read(canvasProvider).state()->diagrams(); }

  QWidget window_;
  ProviderScope scope_{makeQtPlatform(&window_, nullptr)};
  Transformation transformation_;
  KorviCanvasState* canvas_ = nullptr;
  QByteArray clipboard_;
  QTemporaryDir dir_;
};

TEST_F(ExportIdentityTest, PngFileAndClipboardCopyShowTheFrameAsBefore) {
  test::ScopedDialogs dialogs;
  dialogs->answer = dir_.filePath(QStringLiteral("frame.png"));
  bool done = false;
  ExportService::exportDiagramAsPng(diagrams()->front(), [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
  const QImage file(*dialogs->answer, "PNG");
  EXPECT_TRUE(file.hasAlphaChannel());
  expectSamePixels(file, QStringLiteral("frame.png"));
  const QImage copy = QImage::fromData(clipboard_, "PNG");
  EXPECT_FALSE(copy.hasAlphaChannel());
  expectSamePixels(copy, QStringLiteral("frame_on_white.png"));
}

TEST_F(ExportIdentityTest, PdfPagesRasteriseAsBefore) {
  test::ScopedDialogs dialogs;
  dialogs->answer = dir_.filePath(QStringLiteral("all.pdf"));
  bool done = false;
  ExportService::exportAllAsPdf(std::vector<DiagramPtr>(diagrams()->begin(), diagrams()->end()),
                                [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
  QProcess pdftoppm;
  pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"),
                                              QStringLiteral("-png"), *dialogs->answer,
                                              dir_.filePath(QStringLiteral("page"))});
  ASSERT_TRUE(pdftoppm.waitForFinished(60000)) << "pdftoppm (poppler-utils) is needed";
  ASSERT_EQ(pdftoppm.exitCode(), 0);
  const QStringList pages =
      QDir(dir_.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
  ASSERT_EQ(pages.size(), 2);
  for (int i = 0; i < pages.size(); ++i)
    expectSamePixels(QImage(dir_.filePath(pages[i])), QStringLiteral("pdf_page_%1.png").arg(i + 1));
}

}  // namespace
}  // namespace korvi
