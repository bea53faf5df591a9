/*
 * Picks the application's theme and shows the main screen over the whole widget. The theme comes
 * from the stored theme mode, and from the desktop's colour scheme when that mode is "system". It
 * is rebuilt with animation whenever either of them changes.
 */
#include "app/korvi_app.h"

#include <QLocale>

#include "platform/system_color_scheme.h"
#include "providers/theme_mode_provider.h"
#include "state/provider.h"
#include "theme/app_theme_dark.h"

namespace korvi {

KorviApp::KorviApp(ProviderScope& scope, SystemColorScheme& system, QWidget* parent)
    : ThemeScope(parent), scope_(scope), system_(system) {
  // The application's title; the window that hosts the editor keeps the runner's own.
  setWindowTitle(QString::fromLatin1(kTitle));
  setLocale(QLocale(QLocale::German, QLocale::Germany));
  // The listener ignores the old and new modes it is given, because build reads the current mode
  // itself. The subscription is cancelled in the destructor.
  themeMode_ = scope_.read(themeModeProvider).listen([this](ThemeMode, ThemeMode) {
    build(true);
  });
  connect(&system_, &SystemColorScheme::changed, this, [this] { build(true); });
  build(false);
  home_ = new MainScreenState(scope_, this);
}

KorviApp::~KorviApp() {
  themeMode_.cancel();
  delete home_;
}

void KorviApp::build(bool animate) {
  const ThemeMode mode = scope_.read(themeModeProvider).state();
  // Dark when the mode is dark, or when it is system and the desktop is dark. Light mode, and
  // system with a light desktop, both give the light theme.
  const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && system_.isDark());
  setTheme(dark ? AppThemeDark::build() : ThemeData::light(), animate);
}

void KorviApp::resizeEvent(QResizeEvent* event) {
  if (home_) home_->setGeometry(rect());
  ThemeScope::resizeEvent(event);
}

}  // namespace korvi
