// Captures, the clipboard channel, PNG and PDF export, against frames drawn in a
// real scene and a clipboard handler behind the engine's binding table.
#include "services/export_service.h"

#include <QBuffer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "korvi_module.h"
#include "services/diagram_render_registry.h"
#include "services/export_flag.h"
#include "services/png_encoder.h"
#include "fake_frame.h"
#include "test_support.h"
#include "toolkit/layout_item.h"

namespace korvi {
namespace {

using test::DebugCapture;
using test::ScopedDialogs;
using test::FakeFrame;
using test::waitUntil;

// The plug-in's side of the channel: checks the call, keeps the image, answers.
struct ClipboardHandler {
  int calls = 0;
  std::string method;
  QString fileName;
  QImage image;
  bool fail = false;

  static bool send(KorviModuleMessengerRef messenger, const char* channel, const uint8_t* message,
                   size_t size, KorviModuleBinaryReply reply, void* userData) {
    auto* self = reinterpret_cast<ClipboardHandler*>(messenger);
    if (std::string(channel) != kClipboardImageChannel) {
      reply(nullptr, 0, userData);  // no handler: an empty reply at once, as the engine gives
      return false;
    }
    ++self->calls;
    const auto call = codec::decodeMethodCall(message, size);
    codec::Bytes answer = codec::encodeError("bad_call", "undecodable");
    if (call) {
      self->method = call->method;
      const codec::Value* name = call->argument.find("fileName");
      if (name && name->get<std::string>()) {
        self->fileName = QString::fromStdString(*name->get<std::string>());
        self->image.load(self->fileName, "PNG");
        answer = self->fail ? codec::encodeError("no_clipboard", "refused")
                            : codec::encodeSuccess(codec::Value());
      }
    }
    // Answers later, as the engine does.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [reply, userData, answer] { reply(answer.data(), answer.size(), userData); },
        Qt::QueuedConnection);
    return true;
  }
};

class ExportServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_.resize(800, 600);
    view_.show();
    binding_.size = sizeof binding_;
    binding_.messenger = reinterpret_cast<KorviModuleMessengerRef>(&clipboard_);
    binding_.messenger_send = &ClipboardHandler::send;
    ExportService::useEngine(binding_);
  }
  void TearDown() override {
    ExportService::setChannelSender({});
    for (const auto& id : registered_) DiagramRenderRegistry::instance().unregisterDiagram(id);
  }

  FakeFrame* frame(const std::string& id, QSizeF size, QColor color = Qt::blue,
                   double radius = 8) {
    auto* item = new FakeFrame(size, color, radius);
    item->setRootConstraints(BoxConstraints::tight(size));
    scene_.addItem(item);
    item->flushLayout();
    DiagramRenderRegistry::instance().registerDiagram(id)->attach(item);
    registered_.push_back(id);
    return item;
  }
  static DiagramPtr diagram(const std::string& id, const std::string& title, Point at = {0, 0},
                            double width = 300) {
    return DiagramModel::create(at, 0, width, DiagramOptions{.id = id, .title = title});
  }
  static std::optional<QByteArray> capture(const std::string& id, double ratio) {
    bool done = false;
    std::optional<QByteArray> result;
    ExportService::captureAsPng(id, ratio, [&](std::optional<QByteArray> png) {
      result = std::move(png);
      done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return result;
  }
  static QImage image(const QByteArray& png) { return QImage::fromData(png, "PNG"); }
  static void runPdf(std::vector<DiagramPtr> diagrams) {
    bool done = false;
    ExportService::exportAllAsPdf(std::move(diagrams), [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
  }
  QByteArray readFile(const QString& name) const {
    QFile file(dir_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QGraphicsScene scene_;
  QGraphicsView view_{&scene_};
  ClipboardHandler clipboard_;
  KorviModuleBinding binding_{};
  std::vector<std::string> registered_;
  QTemporaryDir dir_;
  ScopedDialogs dialogs_;
};

TEST_F(ExportServiceTest, CaptureIsCeilOfSizeTimesRatioWithTransparentCornersWhateverTheZoom) {
  FakeFrame* item = frame("d", QSizeF(400.5, 120));
  item->setScale(2.5);  // the canvas zoom plays no part
  const auto png = capture("d", 3);
  ASSERT_TRUE(png);
  const QImage picture = image(*png);
  EXPECT_EQ(picture.size(), QSize(1202, 360));
  EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
  EXPECT_EQ(picture.pixel(600, 180), qRgb(0, 0, 255));
  EXPECT_EQ(picture.pixel(60, 60), qRgb(0, 0, 0));  // the child, at (10..30) × 3
  EXPECT_EQ(image(*capture("d", 2)).size(), QSize(801, 240));
}

// The frame is built and painted for the capture with the flag raised, at the
// click; the flag is down again before the call returns, while the PNG is
// still being made.
TEST_F(ExportServiceTest, FramesArePaintedWithTheFlagRaisedAtTheClickOnly) {
  FakeFrame* first = frame("a", QSizeF(100, 50));
  FakeFrame* second = frame("b", QSizeF(60, 40));
  std::vector<bool> changes;
  const Subscription watch =
      exportingNotifier().listen([&](bool, bool now) { changes.push_back(now); });
  int done = 0;
  for (const char* id : {"a", "b"}) {
    ExportService::captureAsPng(id, 1, [&](std::optional<QByteArray> png) {
      EXPECT_TRUE(png);
      ++done;
    });
    EXPECT_FALSE(exportingNotifier().value());
  }
  EXPECT_EQ(first->flagAtCapture, std::vector<bool>{true});
  EXPECT_EQ(second->flagAtCapture, std::vector<bool>{true});
  EXPECT_EQ(done, 0);
  ASSERT_TRUE(waitUntil([&] { return done == 2; }));
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(first->flagAtCapture.size(), 1u);  // nothing is painted for it later
}

TEST_F(ExportServiceTest, AFailedEncodingIsOneCaptureErrorLine) {
  frame("d", QSizeF(100, 50));
  const struct {
    const char* name;
    ExportService::PngEncoder encoder;
    QString line;
  } cases[] = {
      {"throws", [](const QImage&) -> QByteArray { throw std::runtime_error("disk full"); },
       QStringLiteral("Export capture error: disk full")},
      {"gives nothing", [](const QImage&) { return QByteArray(); },
       QStringLiteral("Export capture error: the encoder gave nothing")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto previous = ExportService::setCaptureEncoder(c.encoder);
    DebugCapture debug;
    EXPECT_FALSE(capture("d", 1));
    ExportService::setCaptureEncoder(previous);
    EXPECT_EQ(debug.lines(), QStringList{c.line});
    EXPECT_FALSE(exportingNotifier().value());
  }
}

TEST_F(ExportServiceTest, FramesThatAreNotDrawnGiveNoCaptureSilentlyAndLeaveTheFlag) {
  frame("hidden", QSizeF(100, 50))->setVisible(false);
  DiagramRenderRegistry::instance().registerDiagram("detached");
  registered_.push_back("detached");
  std::vector<bool> changes;
  const Subscription watch =
      exportingNotifier().listen([&](bool, bool now) { changes.push_back(now); });
  DebugCapture debug;
  for (const char* id : {"unknown", "detached", "hidden"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(capture(id, 3));
  }
  EXPECT_TRUE(debug.lines().isEmpty());
  EXPECT_TRUE(changes.empty());
}

// Pictures that cannot be made: one line each, the flag back down, and no
// attempt to hold more pixels than a capture allows.
TEST_F(ExportServiceTest, APictureWithoutSizeOrTooLargeIsOneCaptureErrorLine) {
  const struct {
    const char* id;
    QSizeF size;
    QString line;
  } cases[] = {
      {"empty", QSizeF(0, 0), QStringLiteral("Export capture error: the frame has no size")},
      {"wide", QSizeF(1e6, 58),
       QStringLiteral("Export capture error: the picture is too large (3000000 × 174 pixels)")},
      {"huge", QSizeF(1e300, 58),
       QStringLiteral("Export capture error: the picture is too large (3e+300 × 174 pixels)")},
      {"tall", QSizeF(800, 2e5),
       QStringLiteral("Export capture error: the picture is too large (2400 × 600000 pixels)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    frame(c.id, c.size);
    DebugCapture debug;
    EXPECT_FALSE(capture(c.id, 3));
    EXPECT_EQ(debug.lines(), QStringList{c.line});
    EXPECT_FALSE(exportingNotifier().value());
  }
}

// A band that fails on a worker thread, even by running out of memory, is an
// error for the caller once every thread has stopped, never the end of the
// process.
TEST(PictureBands, AFailingBandIsAnErrorForTheCallerAndStopsTheRest) {
  for (int failing : {0, 7, 49}) {
    SCOPED_TRACE(failing);
    std::atomic<int> ran{0};
    try {
      runBands(400, [&](int i) {
        ++ran;
        if (i == failing) throw std::bad_alloc();
      });
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), std::bad_alloc().what());
    }
    EXPECT_GT(ran.load(), failing);
  }
  std::atomic<int> ran{0};
  runBands(64, [&](int) { ++ran; });
  EXPECT_EQ(ran.load(), 64);
}

// The image data of a PNG as zlib inflates it, or nothing when zlib refuses the
// stream (a checksum that does not match, a stream that ends early or goes on).
std::optional<QByteArray> inflatedImageData(const QByteArray& png, qsizetype expected) {
  QByteArray stream;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const auto length = qFromBigEndian<quint32>(png.constData() + at);
    if (png.mid(at + 4, 4) == "IDAT") stream += png.mid(at + 8, length);
    at += 12 + qsizetype(length);
  }
  QByteArray data(expected + 1, '\0');  // one more: a stream too long shows
  uLongf size = static_cast<uLongf>(data.size());
  if (uncompress(reinterpret_cast<Bytef*>(data.data()), &size,
                 reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())) != Z_OK ||
      qsizetype(size) != expected)
    return std::nullopt;
  data.resize(expected);
  return data;
}

// The encoder's streams: literals of every byte value, runs of every
// length around the limits of a match, rows that repeat across band edges, a
// picture one pixel wide. Qt's reader gives back exactly what was encoded, as
// captured and over white.
TEST(PngEncoding, EveryKindOfRowDecodesToItsPixels) {
  const auto noise = [](QSize size, unsigned seed) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        seed = seed * 1103515245u + 12345u;
        image.setPixel(x, y, seed >> 1);
      }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  // One row whose bytes, as stored over white, are runs of every length from
  // 1 to 600, each of another value.
  const auto byteRuns = [] {
    QByteArray bytes;
    for (int length = 1; length <= 600; ++length) bytes.append(length, char(length * 7 % 256));
    const int width = int(bytes.size() / 3);
    QImage row(reinterpret_cast<const uchar*>(bytes.constData()), width, 1, width * 3,
               QImage::Format_RGB888);
    QImage image(width, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < width; ++x) image.setPixel(x, y, row.pixel(x, 0));
    return image;
  };
  const auto runs = [](QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Runs of 1 to 300 pixels of one colour, then another; the rows shift.
    for (int y = 0; y < size.height(); ++y) {
      int x = 0, length = 1 + y % 7;
      while (x < size.width()) {
        const QRgb colour = qPremultiply(qRgba(length * 37 % 256, 250, length % 256, 144 + length % 112));
        for (int i = 0; i < length && x < size.width(); ++i) image.setPixel(x++, y, colour);
        length = length % 300 + 1 + length / 3;
      }
    }
    return image;
  };
  const auto repeated = [](QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(255, 255, 255, 255));
    // A line every 4000 rows, so that rows repeat far across the bands' edges,
    // and rows that differ from the one above in their last pixel only.
    for (int y = 0; y < size.height(); y += 4000)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qPremultiply(qRgba(21, 101, 192, 200)));
    for (int y = 1000; y < size.height(); y += 4000) image.setPixel(size.width() - 1, y, qRgba(255, 255, 254, 255));
    return image;
  };
  const struct {
    const char* name;
    QImage image;
  } cases[] = {
      {"noise", noise(QSize(173, 61), 7)},
      {"runs", runs(QSize(1201, 40))},
      {"byte runs", byteRuns()},
      {"repeated rows", repeated(QSize(100, 12000))},
      {"one pixel wide", noise(QSize(1, 300), 3)},
      {"transparent", [] {
         QImage image(QSize(640, 9000), QImage::Format_ARGB32_Premultiplied);
         image.fill(Qt::transparent);
         return image;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray png = encodePng(c.image, PngPixels::asCaptured);
    const QByteArray white_png = encodePng(c.image, PngPixels::onWhite);
    const qsizetype rows = c.image.height();
    EXPECT_TRUE(inflatedImageData(png, rows * (1 + c.image.width() * 4)));
    EXPECT_TRUE(inflatedImageData(white_png, rows * (1 + c.image.width() * 3)));
    const QImage decoded = QImage::fromData(png, "PNG");
    ASSERT_FALSE(decoded.isNull());
    EXPECT_TRUE(decoded.convertToFormat(QImage::Format_ARGB32) ==
                c.image.convertToFormat(QImage::Format_ARGB32));
    QImage white(c.image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, c.image);
    painter.end();
    const QImage onWhite = QImage::fromData(white_png, "PNG");
    ASSERT_FALSE(onWhite.isNull());
    EXPECT_FALSE(onWhite.hasAlphaChannel());
    EXPECT_TRUE(onWhite.convertToFormat(QImage::Format_RGB32) == white);
  }
}

TEST_F(ExportServiceTest, ClipboardCopyHandsTheChannelAWhiteBackedTemporaryPng) {
  frame("d", QSizeF(400.5, 120));
  std::optional<ClipboardCopy> result;
  ExportService::copyDiagramToClipboard(diagram("d", "A"), [&](ClipboardCopy r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ClipboardCopy::copied);
  EXPECT_EQ(clipboard_.calls, 1);
  EXPECT_EQ(clipboard_.method, "writeImage");
  EXPECT_TRUE(QFileInfo(clipboard_.fileName).isAbsolute());
  EXPECT_FALSE(QFile::exists(clipboard_.fileName));  // removed after the reply
  EXPECT_EQ(clipboard_.image.size(), QSize(1202, 360));
  EXPECT_EQ(clipboard_.image.pixel(0, 0), qRgb(255, 255, 255));

  clipboard_.fail = true;
  result.reset();
  ExportService::copyDiagramToClipboard(diagram("d", "A"), [&](ClipboardCopy r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ClipboardCopy::failed);
  EXPECT_FALSE(QFile::exists(clipboard_.fileName));

  result.reset();
  ExportService::copyDiagramToClipboard(diagram("none", "B"), [&](ClipboardCopy r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ClipboardCopy::captureFailed);
  EXPECT_EQ(clipboard_.calls, 2);
}

TEST_F(ExportServiceTest, PngExportPutsTheWhitePictureOnTheClipboardThenWritesTheCaptureAsTaken) {
  frame("d", QSizeF(400.5, 120));
  dialogs_->answer = dir_.filePath("out.png");
  bool done = false;
  ExportService::exportDiagramAsPng(diagram("d", "Haupt/Teil"), [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(clipboard_.calls, 1);
  EXPECT_EQ(clipboard_.image.pixel(0, 0), qRgb(255, 255, 255));
  ASSERT_TRUE(dialogs_->lastRequest);
  EXPECT_EQ(dialogs_->lastRequest->title, "PNG exportieren");
  EXPECT_EQ(dialogs_->lastRequest->suggestedName, "Haupt_Teil.png");
  EXPECT_EQ(dialogs_->lastRequest->extension, "png");
  const QImage written = image(readFile("out.png"));
  EXPECT_EQ(written.size(), QSize(1202, 360));
  EXPECT_EQ(qAlpha(written.pixel(0, 0)), 0);

  // Cancelled: the picture is on the clipboard, no file.
  dialogs_->answer.reset();
  done = false;
  ExportService::exportDiagramAsPng(diagram("d", "Zwei"), [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(clipboard_.calls, 2);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"out.png"});

  // A failing clipboard opens no dialog.
  clipboard_.fail = true;
  done = false;
  ExportService::exportDiagramAsPng(diagram("d", "Drei"), [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(dialogs_->requests, 2);
}

TEST_F(ExportServiceTest, PngExportWithoutCaptureSaysSoAndTouchesNothing) {
  DebugCapture debug;
  bool done = false;
  ExportService::exportDiagramAsPng(diagram("none", "Haupt"), [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(debug.lines(), QStringList{"PNG export: failed to capture diagram \"Haupt\""});
  EXPECT_EQ(clipboard_.calls, 0);
  EXPECT_EQ(dialogs_->requests, 0);
}

// A file that cannot be written: one line with the path and the reason, and
// the export ends.
TEST_F(ExportServiceTest, AFailedWriteIsOneLineNamingTheFile) {
  frame("d", QSizeF(120, 60));
  const QString path = dir_.filePath(QStringLiteral("missing/out"));
  const struct {
    const char* prefix;
    std::function<void(std::function<void()>)> run;
  } cases[] = {
      {"PNG export: cannot write ",
       [](std::function<void()> done) {
         ExportService::exportDiagramAsPng(diagram("d", "Haupt"), std::move(done));
       }},
      {"PDF export: cannot write ",
       [](std::function<void()> done) {
         ExportService::exportAllAsPdf({diagram("d", "Haupt")}, std::move(done));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    dialogs_->answer = path;
    DebugCapture debug;
    bool done = false;
    c.run([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
    ASSERT_EQ(debug.lines().size(), 1) << debug.lines().join('\n').toStdString();
    EXPECT_TRUE(debug.lines().first().startsWith(QLatin1String(c.prefix) + path + ": "))
        << debug.lines().first().toStdString();
    EXPECT_GT(debug.lines().first().size(), QString(QLatin1String(c.prefix) + path + ": ").size());
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ExportServiceTest, PageCountsAndScale) {
  EXPECT_EQ(ExportService::pdfPageCount(785.89), 1);
  EXPECT_EQ(ExportService::pdfPageCount(785.9), 2);
  EXPECT_EQ(ExportService::pdfPageCount(0.5), 1);
  EXPECT_EQ(ExportService::pdfPageCount(500 * 785.89), 500);
  EXPECT_EQ(ExportService::pdfPageCount(1e9), 500);

  const auto one = diagram("a", "A");
  auto layout = ExportService::layoutPdf({one}, {{"a", QSizeF(400, 300)}});
  ASSERT_TRUE(layout);
  EXPECT_DOUBLE_EQ(layout->scale, 0.736445623342175);
  EXPECT_NEAR(layout->boxes["a"].width(), 294.58, 0.005);
  EXPECT_NEAR(layout->boxes["a"].height(), 220.93, 0.005);
  EXPECT_EQ(layout->pageCount, 1);

  layout = ExportService::layoutPdf({one}, {{"a", QSizeF(2000, 300)}});
  EXPECT_NEAR(layout->scale, 0.27764, 1e-9);
  EXPECT_NEAR(layout->boxes["a"].width(), 555.28, 1e-9);

  const auto left = diagram("l", "L", {100, 50});
  const auto right = diagram("r", "R", {1210, 80});
  layout = ExportService::layoutPdf({left, right}, {{"l", QSizeF(400, 100)}, {"r", QSizeF(400, 20)}});
  EXPECT_NEAR(layout->scale, 555.28 / 1510, 1e-12);
  EXPECT_DOUBLE_EQ(layout->boxes["r"].top(), 30 * layout->scale);

  // Scale 0.5 exactly: a scaled height of exactly one band is one page.
  layout = ExportService::layoutPdf({one}, {{"a", QSizeF(1110.56, 1571.78)}});
  EXPECT_EQ(layout->scale, 0.5);
  EXPECT_EQ(layout->pageCount, 1);
  layout = ExportService::layoutPdf({one}, {{"a", QSizeF(1110.56, 1571.8)}});
  EXPECT_EQ(layout->pageCount, 2);

  EXPECT_FALSE(ExportService::layoutPdf({one}, {{"a", QSizeF(0, 100)}}));
}

int pageCount(const QByteArray& pdf) {
  return static_cast<int>(
      QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

TEST_F(ExportServiceTest, PdfOfFailedCapturesIsStillOfferedAndCappedAt500Pages) {
  // Neither diagram has a frame: sizes come from the estimates, both are skipped.
  const auto top = diagram("t", "Oben", {0, 0}, 754);
  const auto far = diagram("f", "Unten", {0, 1e6}, 754);
  dialogs_->answer = dir_.filePath("all.pdf");
  DebugCapture debug;
  runPdf({top, far});
  EXPECT_EQ(debug.lines(), (QStringList{"PDF export: skipping \"Oben\" (capture failed)",
                                        "PDF export: skipping \"Unten\" (capture failed)"}));
  ASSERT_TRUE(dialogs_->lastRequest);
  EXPECT_EQ(dialogs_->lastRequest->title, "PDF exportieren");
  EXPECT_EQ(dialogs_->lastRequest->suggestedName, "Oben_Unten.pdf");
  EXPECT_EQ(dialogs_->lastRequest->extension, "pdf");
  EXPECT_EQ(pageCount(readFile("all.pdf")), 500);
}

TEST_F(ExportServiceTest, EmptyPdfExportsDoNothing) {
  runPdf({});
  frame("flat", QSizeF(300, 0));
  runPdf({diagram("flat", "Flach")});
  EXPECT_EQ(dialogs_->requests, 0);
}

// Renders page `page` (from 1) of the PDF at 72 dpi: one pixel per point.
QImage renderPage(const QString& pdf, int page, const QString& outBase) {
  QProcess process;
  process.start("pdftoppm", {"-r", "72", "-png", "-singlefile", "-f", QString::number(page), "-l",
                             QString::number(page), pdf, outBase});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QImage(outBase + ".png");
}

TEST_F(ExportServiceTest, ADiagramAcrossABandBoundaryContinuesOnTheNextPageClippedToTheContent) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm missing";
  // Scale 0.5: the red diagram is 800 points tall, 14.11 points more than a band;
  // the green one lies wholly on page 2 and is drawn over nothing.
  frame("red", QSizeF(1110.56, 1600), Qt::red, 0);
  frame("green", QSizeF(200, 100), Qt::green, 0);
  const auto red = diagram("red", "Rot", {0, 0});
  const auto green = diagram("green", "Gruen", {0, 1700});
  dialogs_->answer = dir_.filePath("band.pdf");
  runPdf({red, green});
  ASSERT_EQ(pageCount(readFile("band.pdf")), 2);

  const QImage first = renderPage(dir_.filePath("band.pdf"), 1, dir_.filePath("p1"));
  const QImage second = renderPage(dir_.filePath("band.pdf"), 2, dir_.filePath("p2"));
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  const auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
  const auto isWhite = [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; };
  const auto isGreen = [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 60; };
  // Page 1: red fills the content area, and nothing runs into the margins.
  EXPECT_TRUE(isWhite(first.pixel(300, 33)));
  EXPECT_TRUE(isRed(first.pixel(300, 39)));
  EXPECT_TRUE(isRed(first.pixel(300, 818)));
  EXPECT_TRUE(isWhite(first.pixel(300, 826)));  // below the content: clipped
  EXPECT_TRUE(isWhite(first.pixel(16, 400)));
  EXPECT_TRUE(isRed(first.pixel(24, 400)));
  EXPECT_TRUE(isRed(first.pixel(571, 400)));
  EXPECT_TRUE(isWhite(first.pixel(579, 400)));
  // Page 2: the last 14.11 points of red at the top, then the green diagram at
  // 1700 × 0.5 − 785.89 = 64.11 points into the content.
  EXPECT_TRUE(isWhite(second.pixel(300, 33)));
  EXPECT_TRUE(isRed(second.pixel(300, 39)));
  EXPECT_TRUE(isRed(second.pixel(300, 48)));
  EXPECT_TRUE(isWhite(second.pixel(300, 53)));
  EXPECT_TRUE(isGreen(second.pixel(60, 36 + 64 + 20)));
  EXPECT_TRUE(isWhite(second.pixel(60, 36 + 64 - 4)));
}

}  // namespace
}  // namespace korvi
