// The editor module's clipboard channel against the messenger the engine hands
// a module, with no clipboard plug-in registered.
#include "engine_fixture.h"
#include "services/export_service.h"

namespace {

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
