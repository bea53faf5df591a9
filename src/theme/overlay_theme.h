#pragma once

// The layers of the window's overlay (menus, notices) lie outside every theme
// scope: the overlay is a child of the top-level window, above the editor's
// root. These hand such a layer the theme of the view it comes from and keep
// it in step while that theme changes.

#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

#include "theme/theme_data.h"
#include "toolkit/context_menu.h"
#include "toolkit/notice_host.h"

class QObject;
class QWidget;

namespace korvi {

// `apply` gets the theme of `from` now and on every change until `follower` goes.
void followTheme(const QWidget* from, QObject* follower,
                 std::function<void(const ThemeData&)> apply);

// ContextMenuOverlay::open in the colours that `styleOf` picks from the theme
// of `from`, kept in step with it while the menu is open.
ContextMenuOverlay* openThemedMenu(QWidget* from, QPointF windowPosition,
                                   std::vector<MenuItem> items,
                                   MenuStyle (*styleOf)(const ThemeData&),
                                   std::function<void()> onDismiss = {});

// Notices in the theme's inverse colours and its default text style.
NoticeStyle noticeStyleFor(const ThemeData& theme);

// showNotice(from, text), in the colours of `from`'s theme.
void showThemedNotice(QWidget* from, const QString& text);

}  // namespace korvi
