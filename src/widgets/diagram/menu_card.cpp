/*
 * A pop-up card of rows inside a window. It builds one row widget or divider per MenuRow on a
 * rounded, masked surface with a drop shadow, and watches every press in the application through
 * an event filter. Choosing a row closes the card and then runs that row's action. A press outside
 * closes the card, calls onDismiss, and then either swallows the press or lets it through,
 * depending on OutsidePress. close() hides the card and schedules its deletion.
 */
#include "widgets/diagram/menu_card.h"

#include "toolkit/icon_font.h"
#include "toolkit/text.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace korvi {

namespace {

constexpr double kCornerRadius = 8;
constexpr int kIconSize = 18;

// One row: padding 16 left and right, 10 top and bottom; icon, 12 px gap, label.
class RowWidget : public QWidget {
 public:
  // A row without an action is disabled: it is drawn at 38 % of the text colour, shows no hover
  // and cannot be chosen.
  RowWidget(const MenuRow& row, QWidget* parent) : QWidget(parent), enabled_(bool(row.action)) {
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    // The row's own colour is used when it is set; otherwise the window text colour is used.
    QColor color = row.color.value_or(palette().color(QPalette::WindowText));
    if (!enabled_) {
      color = palette().color(QPalette::WindowText);
      color.setAlphaF(0.38f);
    }
    auto* icon = new QLabel(this);
    // The device pixel ratio is passed so the icon pixmap stays sharp on scaled screens.
    icon->setPixmap(IconFont::pixmap(row.icon, kIconSize, color, devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    auto* label = new QLabel(row.label, this);
    label->setFont(fontFor(TextStyle{14, 400, color, 1.0, {}}));
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, color);
    label->setPalette(labelPalette);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
  }
  bool enabled() const { return enabled_; }
  std::function<void()> onChosen;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Only an enabled row under the pointer is highlighted, at 8 % of the text colour; otherwise
    // nothing is painted and the surface shows through.
    if (!enabled_ || !underMouse()) return;
    QPainter painter(this);
    QColor hover = palette().color(QPalette::WindowText);
    hover.setAlphaF(0.08f);
    painter.fillRect(rect(), hover);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The row fires on release, only for the left button and only if the pointer is still inside
    // it, so pressing and then sliding off cancels the choice.
    if (enabled_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onChosen) {
      onChosen();
    }
  }
  // Accepting the press stops it from going on to the card, so this row also receives the matching
  // release.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  bool enabled_;
};

class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12f);
    painter.fillRect(rect(), line);
  }
};

// The card's surface: rounded, filled with the window colour, clipping its rows.
class CardSurface : public QWidget {
 public:
  explicit CardSurface(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, palette().color(QPalette::Window));
  }
  void resizeEvent(QResizeEvent*) override {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The mask clips the rows at the rounded corners, so a hover fill cannot show square corners;
    // the mask is a polygon approximation of the rounded path.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
};

}  // namespace

MenuCard::MenuCard(QWidget* window, std::vector<MenuRow> rows, OutsidePress outside,
                   std::function<void()> onDismiss)
    : QWidget(window), rows_(std::move(rows)), outside_(outside), onDismiss_(std::move(onDismiss)) {
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* surface = new CardSurface(this);
  outer->addWidget(surface);
  auto* column = new QVBoxLayout(surface);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].isDivider()) {
      column->addWidget(new Divider(surface));
      // A divider gets a null entry so that rowWidgets_ stays index-aligned with rows_; rowWidget
      // then returns nullptr for it.
      rowWidgets_.push_back(nullptr);
      continue;
    }
    auto* row = new RowWidget(rows_[i], surface);
    // The lambda captures the row's index, so choose reads the action from rows_ by position.
    row->onChosen = [this, i] { choose(i); };
    column->addWidget(row);
    rowWidgets_.push_back(row);
  }
  // Elevation 8.
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 80));
  setGraphicsEffect(shadow);
  // An application-wide filter sees presses meant for any widget, which is how presses outside the
  // card are noticed.
  qApp->installEventFilter(this);
}

MenuCard* MenuCard::open(QWidget* window, QPointF windowPosition, std::vector<MenuRow> rows,
                         OutsidePress outside, std::function<void()> onDismiss) {
  auto* card = new MenuCard(window, std::move(rows), outside, std::move(onDismiss));
  card->adjustSize();  // as wide as the widest row
  card->move(windowPosition.toPoint());
  card->show();
  card->raise();
  return card;
}

void MenuCard::close() {
  // The filter is removed first so no later press reaches it; deleteLater waits for the event
  // loop, so callers still on the stack keep a live object.
  qApp->removeEventFilter(this);
  hide();
  deleteLater();
}

void MenuCard::choose(std::size_t row) {
  // The action is copied before close, because close schedules the card, rows_ included, for
  // deletion; the action then runs with the card already hidden.
  auto action = rows_[row].action;
  close();
  if (action) action();
}

QWidget* MenuCard::rowWidget(const QString& label) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].label == label) return rowWidgets_[i];
  }
  return nullptr;
}

bool MenuCard::isRowEnabled(const QString& label) const {
  // The static_cast relies on rowWidgets_ holding only row widgets or nullptr; an unknown label or
  // a divider gives false.
  auto* row = static_cast<RowWidget*>(rowWidget(label));
  return row && row->enabled();
}

bool MenuCard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || !isVisible()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Presses in other top-level windows are ignored.
  if (!widget || widget->window() != window()) return false;
  if (widget == this || isAncestorOf(widget)) return false;
  // A press outside the rows: the event reaches the filter once per receiver on
  // its way; act on the first only.
  auto* mouse = static_cast<QMouseEvent*>(event);
  // A press that lands within the card's rectangle but is delivered to another receiver on its way
  // does not dismiss the card.
  if (rect().contains(mapFromGlobal(mouse->globalPosition().toPoint()))) return false;
  // The callback and the mode are copied before close, since close schedules the card's deletion.
  auto dismiss = onDismiss_;
  const OutsidePress outside = outside_;
  close();
  if (dismiss) dismiss();
  // With swallow the press is consumed; otherwise it goes on to the widget under the pointer.
  return outside == OutsidePress::swallow;
}

}  // namespace korvi
