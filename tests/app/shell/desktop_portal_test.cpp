// Mode "system" on a real D-Bus: a private session bus and a stand-in for the
// desktop portal on it (korvi_fake_portal, another process), both started and
// stopped here.
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "hosted_editor.h"
#include "on_screen.h"
#include "theme/app_theme_dark.h"
#include "toolkit/animation.h"

namespace korvi {
namespace {

using namespace korvi::testing;

// Returns at once when the process never started, as happens after a skip. Otherwise it asks the
// process to stop, kills it after 2 s, and waits once more.
void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(2000)) process.kill();
  process.waitForFinished(2000);
}

class DesktopPortal : public ::testing::Test {
 protected:
  // With --print-address, the daemon's first output line is the bus address that both the portal
  // and the editor connect to.
  void SetUp() override {
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"),
                                              QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address")});
    if (!bus.waitForStarted(5000)) GTEST_SKIP() << "no dbus-daemon (Debian package dbus)";
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    address = QString::fromUtf8(bus.readLine()).trimmed();
    AnimationClock::setForTesting([this] { return now; });
  }
  // The editor goes first, then its named connection, then the portal, and the bus last, so
  // nothing is left talking to a stopped process.
  void TearDown() override {
    AnimationClock::setForTesting({});
    editor.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("korvi_editor"));
    stop(portal);
    stop(bus);
  }

  // The portal answers `scheme` after `delayMs`; then the editor starts as the
  // module does: the desktop's scheme asked for first, the views built after.
  void startEditor(uint scheme, int delayMs = 0) {
    // The fake portal gets the address, scheme and delay, and prints "ready" once it is on the
    // bus. The connection name is the one TearDown disconnects.
    portal.start(QStringLiteral(KORVI_FAKE_PORTAL),
                 {address, QString::number(scheme), QString::number(delayMs)});
    ASSERT_TRUE(portal.waitForReadyRead(5000));
    ASSERT_EQ(portal.readLine().trimmed(), "ready");
    const QDBusConnection connection =
        QDBusConnection::connectToBus(address, QStringLiteral("korvi_editor"));
    ASSERT_TRUE(connection.isConnected());
    system.watchDesktopPortal(connection);
    editor = std::make_unique<HostedEditor>(system);
  }
  // Each scheme number is sent as one line on the portal's standard input.
  void desktopSwitchesTo(uint scheme) { portal.write(QByteArray::number(scheme) + '\n'); }
  KorviApp& app() { return *editor->app; }
  // Pixel (700, 4) lies in the toolbar row, which is drawn with the surface colour.
  bool toolbarShows(const QColor& surface) {
    return waitForScreen(&editor->window,
                         [&](const QImage& shot) { return shot.pixel(700, 4) == surface.rgba(); });
  }

  QProcess bus;
  QProcess portal;
  QString address;
  double now = 0;
  SystemColorScheme system;
  std::unique_ptr<HostedEditor> editor;
};

// Scheme 1 yields the dark theme and 0 the light one, matching the steps array by index.
TEST_F(DesktopPortal, DarkDesktopGivesADarkFirstFrameAndLiveChangesAnimate) {
  startEditor(1);
  // Before anything is shown: no light frame first.
  EXPECT_EQ(app().theme(), AppThemeDark::build());
  EXPECT_FALSE(app().isAnimating());
  ASSERT_TRUE(editor->show());
  EXPECT_TRUE(toolbarShows(AppThemeDark::build().colorScheme.surface));

  const ThemeData steps[] = {ThemeData::light(), AppThemeDark::build()};
  for (uint scheme : {0u, 1u}) {
    SCOPED_TRACE(scheme);
    const ThemeData& theme = steps[scheme];
    desktopSwitchesTo(scheme);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app().isAnimating(); }));
    EXPECT_EQ(app().targetTheme(), theme);
    // At 199 on the test clock the change still animates, and one more unit ends it. qWait(40)
    // lets frames run at the earlier time.
    now += 199;
    QTest::qWait(40);
    EXPECT_TRUE(app().isAnimating());
    now += 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app().isAnimating(); }));
    EXPECT_EQ(app().theme(), theme);
    EXPECT_TRUE(toolbarShows(theme.colorScheme.surface));
  }
}

TEST_F(DesktopPortal, APortalTooSlowForTheFirstFrameStillCountsWhenItAnswers) {
  // The answer arrives three times later than the first-read bound, so the first frame is light.
  // The late dark answer then starts an animation.
  startEditor(1, 3 * static_cast<int>(SystemColorScheme::kFirstReadBound.count()));
  EXPECT_EQ(app().theme(), ThemeData::light());
  ASSERT_TRUE(QTest::qWaitFor([&] { return app().isAnimating(); }));
  EXPECT_EQ(app().targetTheme(), AppThemeDark::build());
}

}  // namespace
}  // namespace korvi
