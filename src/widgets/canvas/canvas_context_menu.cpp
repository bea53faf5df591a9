#include "widgets/canvas/canvas_context_menu.h"

namespace korvi {

MenuRow CanvasContextMenu::item(const QString& icon, const QString& label,
                                std::function<void()> action, std::optional<QColor> color,
                                bool disabled) {
  return MenuRow{icon, label, disabled ? nullptr : std::move(action), color};
}

MenuCard* CanvasContextMenu::show(QWidget* window) const {
  std::vector<MenuRow> rows{
      item(QStringLiteral("add_box"), QStringLiteral("Neues Struktogramm"), onNewDiagram),
      item(QStringLiteral("content_paste"), QStringLiteral("Einfügen"), onPaste, {}, !onPaste),
      MenuRow::divider(),
      item(QStringLiteral("delete_sweep"), QStringLiteral("Alles löschen"), onDeleteAll,
           QColor::fromRgba(MenuCard::kDangerRed)),
  };
  return MenuCard::open(window, globalPosition, std::move(rows), MenuCard::OutsidePress::swallow,
                        onDismiss);
}

}  // namespace korvi
