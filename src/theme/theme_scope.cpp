#include "theme/theme_scope.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

#include "toolkit/context_menu.h"
#include "toolkit/text.h"

namespace korvi {
namespace {

// The tooltip label and the standard menu of text fields, which Qt creates as
// windows of their own: they inherit neither font nor palette from the widget
// they belong to.
bool isQtPopup(const QWidget* widget) {
  return widget->windowType() == Qt::ToolTip || qobject_cast<const QMenu*>(widget);
}

// Windows' own styles draw tooltips and menus in the system's colours, whatever
// the palette says; Fusion paints them from it, as on Linux. A menu lies on the
// palette's window colour itself (Fusion would lighten its base colour).
class PopupStyle : public QProxyStyle {
 public:
  PopupStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_PanelMenu) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->fillRect(option->rect, option->palette.window());
    painter->setPen(option->palette.color(QPalette::Midlight));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
  }
};

QStyle* popupStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new PopupStyle;
    style->setParent(qApp);
  }
  return style;
}

// The scope of the widget that asked for a tooltip or a context menu last.
QPointer<ThemeScope> askingScope;

}  // namespace

ThemeScope::ThemeScope(QWidget* parent)
    : QWidget(parent), current_(ThemeData::light()), from_(current_), target_(current_) {
  connect(&animation_, &AnimationController::valueChanged, this, [this](double t) {
    display(ThemeData::lerp(from_, target_, t));
  });
  display(current_);
  qApp->installEventFilter(this);
}

void ThemeScope::setTheme(const ThemeData& theme, bool animate) {
  if (theme == target_ && (animate || !isAnimating())) return;
  animation_.stop();
  target_ = theme;
  if (!animate) {
    display(theme);
    return;
  }
  from_ = current_;
  animation_.setValue(0);
  animation_.forward();
}

void ThemeScope::display(const ThemeData& theme) {
  current_ = theme;
  const QPalette palette = theme.toPalette();
  setPalette(palette);
  QToolTip::setPalette(palette);
  for (const QPointer<QWidget>& popup : popups_) {
    if (popup) dressPopup(popup);
  }
  emit themeChanged();
}

bool ThemeScope::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return QWidget::eventFilter(watched, event);
  auto* widget = static_cast<QWidget*>(watched);
  // On Windows a tooltip's label hangs below the desktop, and a text item's menu
  // in a scene has no parent at all: such a popup belongs to the scope of the
  // widget that asked for it.
  if ((event->type() == QEvent::ToolTip || event->type() == QEvent::ContextMenu) &&
      of(widget) == this)
    askingScope = this;
  // Before its first layout, so that the popup measures itself in its own font.
  if (event->type() == QEvent::Polish && isQtPopup(widget)) {
    QWidget* parent = widget->parentWidget();
    ThemeScope* owner = parent ? of(parent) : nullptr;
    if (!owner) owner = askingScope;
    if (owner == this) {
      popups_.removeAll(nullptr);
      if (!popups_.contains(widget)) popups_.append(widget);
      widget->setStyle(popupStyle());
      dressPopup(widget);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ThemeScope::dressPopup(QWidget* popup) const {
  const bool tooltip = popup->windowType() == Qt::ToolTip;
  const ColorScheme& c = current_.colorScheme;
  QPalette palette = current_.toPalette();
  // Menus lie on the surface, as the editor's own menus do.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, c.surface);
    palette.setColor(group, QPalette::WindowText, c.onSurface);
  }
  popup->setPalette(palette);
  // Tooltips in the small body text; menus in the body text at the size of the
  // editor's own menus.
  TextStyle text = current_.textTheme.bodySmall.style;
  if (!tooltip) {
    text = current_.textTheme.bodyMedium.style;
    text.pixelSize = ContextMenuOverlay::kLabelSize;
  }
  popup->setFont(fontFor(text));
}

void ThemeScope::follow(QObject* follower, std::function<void(const ThemeData&)> apply) {
  // Connections end with their followers; forget those.
  for (auto it = followers_.begin(); it != followers_.end();) {
    it = *it ? std::next(it) : followers_.erase(it);
  }
  disconnect(followers_.take(follower));
  apply(current_);
  followers_.insert(follower, connect(this, &ThemeScope::themeChanged, follower,
                                      [this, apply = std::move(apply)] { apply(current_); }));
}

ThemeScope* ThemeScope::of(const QWidget* widget) {
  for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
    if (auto* scope = qobject_cast<ThemeScope*>(w)) return scope;
  }
  return nullptr;
}

}  // namespace korvi
