/*
 * Gives menus and notices in the window overlay the theme of the widget they come from.
 * followTheme subscribes through the nearest ThemeScope when there is one, else applies the
 * resolved theme once.
 */
#include "theme/overlay_theme.h"

#include "theme/theme_scope.h"

namespace korvi {

void followTheme(const QWidget* from, QObject* follower,
                 std::function<void(const ThemeData&)> apply) {
  if (ThemeScope* scope = ThemeScope::of(from)) {
    scope->follow(follower, std::move(apply));
  } else {
    // Without a scope there is nothing to follow, so apply runs once, with the light fallback that
    // ThemeData::of returns in this case.
    apply(ThemeData::of(from));
  }
}

ContextMenuOverlay* openThemedMenu(QWidget* from, QPointF windowPosition,
                                   std::vector<MenuItem> items,
                                   MenuStyle (*styleOf)(const ThemeData&),
                                   std::function<void()> onDismiss) {
  ContextMenuOverlay* menu =
      ContextMenuOverlay::open(from, windowPosition, std::move(items), {}, std::move(onDismiss));
  // A null result from open gets no follower; an opened menu is restyled on each theme change
  // while it lives.
  if (menu) {
    followTheme(from, menu, [menu, styleOf](const ThemeData& theme) {
      menu->setStyle(styleOf(theme));
    });
  }
  return menu;
}

NoticeStyle noticeStyleFor(const ThemeData& theme) {
  const ThemeTextStyle& body = theme.textTheme.bodyMedium;
  NoticeStyle style;
  style.background = theme.colorScheme.inverseSurface;
  style.text = body.style;
  style.text.color = theme.colorScheme.inverseOnSurface;
  style.lineHeight = body.lineHeight;
  return style;
}

void showThemedNotice(QWidget* from, const QString& text) {
  NoticeHost* host = NoticeHost::of(from);
  if (!host) return;
  followTheme(from, host, [host](const ThemeData& theme) {
    host->setNoticeStyle(noticeStyleFor(theme));
  });
  host->showNotice(text);
}

}  // namespace korvi
