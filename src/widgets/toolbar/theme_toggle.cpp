/*
 * Mirrors the theme mode holder. The constructor shows the current mode, the listener reshows it
 * on every change, and a click only asks the holder to cycle, so the icon changes through the
 * listener alone.
 */
#include "widgets/toolbar/theme_toggle.h"

#include "providers/theme_mode_provider.h"

namespace korvi {

ThemeToggle::ThemeToggle(ProviderScope& scope, QWidget* parent)
    : ToolbarIconButton(QString(), QString(), parent) {
  ThemeModeNotifier& themes = scope.read(themeModeProvider);
  show(static_cast<int>(themes.state()));
  mode_ = themes.listen([this](ThemeMode, ThemeMode now) { show(static_cast<int>(now)); });
  connect(this, &QAbstractButton::clicked, this, [&themes] { themes.cycle(); });
}

void ThemeToggle::show(int mode) {
  // The int is cast back to ThemeMode; any value outside the three cases leaves the icon and
  // tooltip unchanged.
  switch (static_cast<ThemeMode>(mode)) {
    case ThemeMode::system:
      setIconName(QStringLiteral("brightness_auto"));
      setToolTip(QStringLiteral("Design: System"));
      break;
    case ThemeMode::light:
      setIconName(QStringLiteral("outlined:light_mode"));
      setToolTip(QStringLiteral("Design: Hell"));
      break;
    case ThemeMode::dark:
      setIconName(QStringLiteral("outlined:dark_mode"));
      setToolTip(QStringLiteral("Design: Dunkel"));
      break;
  }
}

}  // namespace korvi
