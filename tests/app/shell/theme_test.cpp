// The application root's theme: the stored choice, the desktop's setting and the
// 200 ms change.
#include <QApplication>
#include <QDBusVariant>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/korvi_app.h"
#include "platform/qt_platform.h"
#include "platform/settings_preference_store.h"
#include "platform/system_color_scheme.h"
#include "providers/theme_mode_provider.h"
#include "state/provider.h"
#include "theme/app_theme_dark.h"
#include "toolkit/animation.h"

namespace korvi {
namespace {

// Each test gets its own temporary ini file and a clock read from `now`, so a theme change only
// advances when a test moves `now` and calls AnimationClock::tickAll.
class AppTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    iniFile = dir.filePath("prefs.ini");
    AnimationClock::setForTesting([this] { return now; });
  }
  // Puts the real clock back, so no later test still reads the `now` of a destroyed fixture.
  void TearDown() override { AnimationClock::setForTesting({}); }
  // Writes through QSettings straight into the ini file, bypassing the store, so a test can plant
  // a value (even one that is not text) before the scope reads it.
  void store(const QVariant& value) {
    QSettings settings(iniFile, QSettings::IniFormat);
    settings.setValue("theme_mode", value);
  }
  // Each scope reads and writes the fixture's ini file through a SettingsPreferenceStore and posts
  // results to the UI through the event loop.
  std::unique_ptr<ProviderScope> scopeWithStore() {
    Platform platform;
    platform.preferences = std::make_shared<SettingsPreferenceStore>(iniFile);
    platform.postToUi = postToEventLoop;
    return std::make_unique<ProviderScope>(std::move(platform));
  }
  // Until the holder's first read of the store is done (a second read answers
  // after it), and a started change run to its end on the test clock.
  void settle(ProviderScope& scope, KorviApp& app) {
    bool loaded = false;
    scope.read(themeModeProvider).load([&] { loaded = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
    // Moving the clock 1000 ms, well past the 200 ms change, and ticking once ends any started
    // change; the assertion then proves none is left running.
    now += 1000;
    AnimationClock::tickAll();
    ASSERT_FALSE(app.isAnimating());
  }

  double now = 0;
  QTemporaryDir dir;
  QString iniFile;
  SystemColorScheme system;
};

// The app is built before the asynchronous read answers, so the first theme is the light default;
// the stored "dark" only reaches the provider and the theme after settle.
TEST_F(AppTheme, StoredDarkShowsLightFirstAndTurnsDarkAfterLoad) {
  store("dark");
  auto scope = scopeWithStore();
  KorviApp app(*scope, system);
  EXPECT_EQ(app.theme(), ThemeData::light());
  settle(*scope, app);
  EXPECT_EQ(scope->read(themeModeProvider).state(), ThemeMode::dark);
  EXPECT_EQ(app.theme(), AppThemeDark::build());
  // The QPalette is checked as well as the ThemeData, so both follow the loaded mode.
  EXPECT_EQ(app.palette().color(QPalette::Window), QColor::fromRgba(0xFF0F172A));
}

TEST_F(AppTheme, ChangeAnimatesOver200ms) {
  auto scope = scopeWithStore();
  KorviApp app(*scope, system);
  settle(*scope, app);
  // Taken after settle, so the offsets below count from the moment set() is called.
  const double start = now;

  scope->read(themeModeProvider).set(ThemeMode::dark);
  // The change starts inside set(): targetTheme already holds the dark end while theme() is still
  // moving towards it.
  EXPECT_TRUE(app.isAnimating());
  EXPECT_EQ(app.targetTheme(), AppThemeDark::build());
  // Halfway, the screen background lies between the two.
  now = start + 100;
  AnimationClock::tickAll();
  ASSERT_NE(app.theme(), ThemeData::light());
  // The red channel must lie strictly between the light and dark ends, so the background is being
  // blended, not switched.
  const int red = app.theme().screenBackground.red();
  EXPECT_LT(red, 0xF0);
  EXPECT_GT(red, 0x0F);
  // Still running at 199 ms and finished at 200 ms, which pins the length of the change to 200 ms.
  now = start + 199;
  AnimationClock::tickAll();
  EXPECT_TRUE(app.isAnimating());
  now = start + 200;
  AnimationClock::tickAll();
  EXPECT_FALSE(app.isAnimating());
  EXPECT_EQ(app.theme(), AppThemeDark::build());
}

// Nothing is stored, so after the load the mode follows the portal value set on `system`: 1 gives
// dark, 0 light.
TEST_F(AppTheme, SystemModeFollowsTheDesktopPortal) {
  auto scope = scopeWithStore();
  KorviApp app(*scope, system);
  settle(*scope, app);
  EXPECT_EQ(app.theme(), ThemeData::light());
  // Newer portals answer v(u), older ones v(v(u)).
  system.setPortalValue(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))));
  // Each portal change is followed by settle, so its 200 ms change has ended before the theme is
  // compared.
  settle(*scope, app);
  EXPECT_EQ(app.theme(), AppThemeDark::build());
  system.setPortalValue(QVariant::fromValue(0u));
  settle(*scope, app);
  EXPECT_EQ(app.theme(), ThemeData::light());

  // A forced choice wins over the desktop.
  system.setPortalValue(QVariant::fromValue(1u));
  scope->read(themeModeProvider).set(ThemeMode::light);
  settle(*scope, app);
  EXPECT_EQ(app.theme(), ThemeData::light());
}

// Tests the store directly: writes and reads answer later from the event loop, a value that is not
// text reads as failed, and a key never written reads as ok with no value.
TEST_F(AppTheme, StoreReadsTextsAndRefusesOtherValues) {
  SettingsPreferenceStore prefs(iniFile);
  bool written = false;
  prefs.write("theme_mode", "light", [&](bool ok) { written = ok; });
  EXPECT_FALSE(written);  // answers from the event loop, never inside the call
  ASSERT_TRUE(QTest::qWaitFor([&] { return written; }));

  std::optional<PreferenceStore::ReadResult> read;
  prefs.read("theme_mode", [&](PreferenceStore::ReadResult r) { read = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }));
  EXPECT_TRUE(read->ok);
  EXPECT_EQ(read->value, "light");

  // A string list is not a single text, so this read reports ok false.
  store(QStringList{"a", "b"});
  read.reset();
  prefs.read("theme_mode", [&](PreferenceStore::ReadResult r) { read = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }));
  EXPECT_FALSE(read->ok);

  read.reset();
  prefs.read("missing", [&](PreferenceStore::ReadResult r) { read = r; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }));
  EXPECT_TRUE(read->ok);
  EXPECT_FALSE(read->value.has_value());
}

// Pins the dark theme's table values and the light theme's canvas colour, which matches its
// surface.
TEST(ThemeData, DarkThemeKeepsItsTableValues) {
  const ThemeData dark = AppThemeDark::build();
  EXPECT_EQ(dark.brightness, Brightness::dark);
  EXPECT_EQ(dark.colorScheme.primary, QColor::fromRgba(0xFF42A5F5));
  EXPECT_EQ(dark.colorScheme.surface, QColor::fromRgba(0xFF1E293B));
  EXPECT_EQ(dark.canvasColor, QColor::fromRgba(0xFF0B1220));
  EXPECT_EQ(dark.dividerColor, QColor::fromRgba(0xFF334155));
  EXPECT_EQ(dark.textTheme.bodyMedium.style.pixelSize, 13);
  EXPECT_EQ(dark.textTheme.bodyMedium.lineHeight, 1.4);
  EXPECT_EQ(dark.textTheme.labelSmall.style.weight, 700);
  const ThemeData light = ThemeData::light();
  EXPECT_EQ(light.screenBackground, QColor::fromRgba(0xFFF0F0F0));
  EXPECT_EQ(light.canvasColor, light.colorScheme.surface);
  // The ends of an interpolation are the themes themselves.
  EXPECT_EQ(ThemeData::lerp(light, dark, 0), light);
  EXPECT_EQ(ThemeData::lerp(light, dark, 1), dark);
}

}  // namespace
}  // namespace korvi
