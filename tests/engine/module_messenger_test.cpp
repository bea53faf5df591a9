// The editor module's clipboard call through the messenger the engine hands a
// module: to the clipboard plug-in as the runner registers it, and with none.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "engine_fixture.h"
#include "generated_plugin_registrant.h"
#include "services/export_service.h"

namespace {

TEST_F(EngineTest, TheModulesCopyReachesTheRegisteredClipboardPlugIn) {
  engine_ = create(kTestModule);
  ASSERT_NE(engine_, nullptr);
  // Both sides as the program has them: the runner's registration of the real
  // plug-ins, the module's own channel name and message.
  RegisterAppPlugins(engine_);
  korvi::ExportService::useEngine(record()->binding);
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(Qt::white);
  image.setPixel(2, 1, qRgb(0x15, 0x65, 0xC0));
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
  QGuiApplication::clipboard()->clear();

  int calls = 0;
  QString error = QStringLiteral("no answer yet");
  korvi::ExportService::putOnClipboard(png, [&](const QString& e) {
    ++calls;
    error = e;
  });
  processUntil([&] { return calls > 0; });
  korvi::ExportService::setChannelSender({});
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(offered && offered->hasFormat("image/png"));
  EXPECT_EQ(offered->data("image/png"), png);
}

TEST_F(EngineTest, WithoutAClipboardPlugInTheCopyHearsExactlyOnce) {
  engine_ = create(kTestModule);
  korvi::ExportService::useEngine(record()->binding);
  int calls = 0;
  QString error;
  korvi::ExportService::putOnClipboard(QByteArray("png"), [&](const QString& e) {
    ++calls;
    error = e;
  });
  processUntil([] { return false; }, 50);
  korvi::ExportService::setChannelSender({});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(error, QStringLiteral("the clipboard plug-in did not answer"));
}

}  // namespace
