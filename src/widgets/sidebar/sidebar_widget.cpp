/*
 * Shows the block palette either as a fixed-width column or as a fixed-height strip. The column
 * scrolls a heading, the tiles, a divider and a tutorial button, and keeps a version line near its
 * bottom; the strip spreads icon-only tiles across its width. build() discards the current content
 * and builds the other form, cancelling running tile drags first. The widget paints its surface
 * and a 1 px divider along the right or bottom edge. contentRect keeps the content off that pixel,
 * and resizeEvent keeps content and version in place.
 */
#include "widgets/sidebar/sidebar_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app_version.h"
#include "providers/tutorial_provider.h"
#include "state/provider.h"
#include "theme/theme_data.h"
#include "toolkit/icon_font.h"
#include "toolkit/overlay_scroll_bar.h"
#include "toolkit/text.h"

namespace korvi {
namespace {

// Sizes in pixels for the column's side padding, the gap between tiles and the strip's top and
// bottom margin.
constexpr int kColumnPadding = 12;
constexpr int kTileSpacing = 8;
constexpr int kStripMargin = 6;
// Empty scroll space under the content, so it can be scrolled clear of the version text.
constexpr int kVersionClearance = 40;

// The column's scroll bar lies over the content's right margin, so that a low
// window does not narrow the tiles.
class ColumnScrollArea : public QScrollArea {
 public:
  explicit ColumnScrollArea(QWidget* parent) : QScrollArea(parent) {
    // The bar's colour comes from the theme found at the bar, read inside the callback.
    bar_ = new OverlayScrollBar(this, [](const QWidget* bar) {
      return ThemeData::of(bar).colorScheme.onSurfaceVariant;
    });
    bar_->setObjectName(QStringLiteral("sidebar-scrollbar"));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    // The overlay bar is placed again after every resize of the area.
    bar_->placeOver();
  }

 private:
  OverlayScrollBar* bar_;
};

// One line of themed text (the heading and the version text), painted with the
// palette's muted colour.
class MutedText : public QWidget {
 public:
  MutedText(QString text, double size, int weight, double letterSpacing, QWidget* parent)
      : QWidget(parent), text_(std::move(text)), letterSpacing_(letterSpacing) {
    style_.pixelSize = size;
    style_.weight = weight;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Height is the style's line height rounded up plus 2 px; a 16.4 px line gives 19.
    setFixedHeight(static_cast<int>(std::ceil(lineMetricsFor(style_).height())) + 2);
  }

  QFont font() const {
    QFont f = fontFor(style_);
    // Absolute spacing adds the given pixels between letters, 1.2 px for the heading.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing_);
    return f;
  }
  const QString& text() const { return text_; }
  void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ThemeData::of(this).colorScheme.onSurfaceVariant);
    // The horizontal alignment set on the widget is combined with vertical centring.
    painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter), text_);
  }

 private:
  QString text_;
  TextStyle style_;
  double letterSpacing_;
  Qt::Alignment alignment_ = Qt::AlignLeft;
};

class DividerLine : public QWidget {
 public:
  explicit DividerLine(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A temporary painter fills the whole 1 px high line.
    QPainter(this).fillRect(rect(), ThemeData::of(this).dividerColor);
  }
};

}  // namespace

TutorialButton::TutorialButton(ProviderScope& scope, QWidget* parent) : QAbstractButton(parent) {
  setText(QStringLiteral("Tutorial"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Repaints on entering and leaving, for the hover wash.
  setAttribute(Qt::WA_Hover);
  // The scope is captured by reference, so it must outlive the button; a click starts the tutorial
  // through its provider.
  connect(this, &QAbstractButton::clicked, this,
          [&scope] { scope.read(tutorialProvider).start(); });
}

QSize TutorialButton::sizeHint() const { return {176, 40}; }

void TutorialButton::paintEvent(QPaintEvent*) {
  const ThemeData& theme = ThemeData::of(this);
  const QColor accent = theme.colorScheme.primary;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (underMouse() || isDown()) {
    QColor wash = accent;
    // Pressed washes at 0.12, hover at 0.08; otherwise no fill, so the surface shows through.
    wash.setAlphaF(isDown() ? 0.12f : 0.08f);
    painter.setBrush(wash);
  } else {
    painter.setBrush(Qt::NoBrush);
  }
  painter.setPen(QPen(theme.colorScheme.outline, 1));
  // A radius of half the height gives round ends.
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

  TextStyle style;
  style.pixelSize = 14;
  style.weight = 500;
  style.color = accent;
  const LaidOutText label(text(), style);
  constexpr double iconSize = 18, gap = 8;
  const double contentWidth = iconSize + gap + label.width();
  // Icon, gap and label are centred as one group; a 60 px label gives 86 px content, so x is 45 in
  // a 176 px button.
  const double x = (width() - contentWidth) / 2;
  IconFont::paint(&painter, QRectF(x, 0, iconSize, height()), QStringLiteral("help_outline"),
                  iconSize, accent);
  label.paint(&painter, QPointF(x + iconSize + gap, (height() - label.height()) / 2));
}

SidebarWidget::SidebarWidget(ProviderScope& scope, bool compact, QWidget* parent)
    : QWidget(parent), scope_(scope), compact_(compact) {
  build();
}

// The order of this list is the order of the tiles; `compact` is passed to each.
std::vector<SidebarTile> SidebarWidget::tileDescriptions(bool compact) {
  // No tile for the loop with its test at the bottom.
  return {
      {KorviElementType::instruction, QStringLiteral("Anweisung"),
       QStringLiteral("check_box_outline_blank"), compact},
      {KorviElementType::loopWhile, QStringLiteral("Schleife"), QStringLiteral("repeat"), compact},
      {KorviElementType::alternative, QStringLiteral("Alternative"), QStringLiteral("call_split"),
       compact},
      {KorviElementType::functionCall, QStringLiteral("Funktionsaufruf"),
       QStringLiteral("functions"), compact},
  };
}

void SidebarWidget::setCompact(bool compact) {
  // The same form is kept as it is, without a rebuild.
  if (compact == compact_) return;
  compact_ = compact;
  build();
  // The size hint depends on compact_, so the layout is told it changed.
  updateGeometry();
}

QSize SidebarWidget::sizeHint() const {
  return compact_ ? QSize(400, kStripHeight) : QSize(kColumnWidth, 400);
}

void SidebarWidget::build() {
  // A drag from a tile that goes with the old form ends here.
  for (SidebarTileState* tile : tiles_) tile->cancelDrag();
  // Deleting the old content also deletes its tiles, which are its descendants.
  delete content_;
  // The version line is a direct child of this widget, not of the content, so it is deleted on its
  // own.
  delete version_;
  version_ = nullptr;
  tiles_.clear();
  content_ = compact_ ? buildCompact() : buildColumn();
  content_->setGeometry(contentRect());
  content_->show();
  if (!compact_) {
    auto* version = new MutedText(QString::fromLatin1(kAppVersion), 10, 400, 0, this);
    version->setAlignment(Qt::AlignHCenter);
    version->setObjectName(QStringLiteral("sidebar-version"));
    version_ = version;
    placeVersion();
    version_->show();
    // Raised so the line lies above the scroll area that covers the same region.
    version_->raise();
  }
  if (compact_) {
    // Each form fixes one dimension and resets the other form's limits to free.
    setFixedHeight(kStripHeight);
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
  } else {
    setFixedWidth(kColumnWidth);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

QWidget* SidebarWidget::buildColumn() {
  auto* scroll = new ColumnScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // The inner widget follows the viewport's width, and the horizontal bar is off, so tiles never
  // scroll sideways.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);

  auto* inner = new QWidget;
  inner->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(inner);
  // The bottom margin leaves the clearance room for scrolling past the version line.
  column->setContentsMargins(kColumnPadding, 16, kColumnPadding, kVersionClearance);
  column->setSpacing(kTileSpacing);
  column->addWidget(new MutedText(QStringLiteral("BAUSTEINE"), 12, 600, 1.2, inner));
  column->addSpacing(4);
  for (const SidebarTile& tile : tileDescriptions(false)) {
    auto* state = new SidebarTileState(tile, scope_, target_, inner);
    tiles_.push_back(state);
    column->addWidget(state);
  }
  column->addSpacing(8);
  column->addWidget(new DividerLine(inner));
  column->addSpacing(8);
  column->addWidget(new TutorialButton(scope_, inner));
  // The stretch keeps the items at the top when the viewport is taller than they are.
  column->addStretch(1);
  scroll->setWidget(inner);
  // The column's surface shows through (setWidget turns filling on).
  inner->setAutoFillBackground(false);
  return scroll;
}

QWidget* SidebarWidget::buildCompact() {
  auto* strip = new QWidget(this);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, kStripMargin, 0, kStripMargin);
  row->setSpacing(0);
  // The free width is shared equally before, between and after the tiles.
  row->addStretch(1);
  for (const SidebarTile& tile : tileDescriptions(true)) {
    auto* state = new SidebarTileState(tile, scope_, target_, strip);
    tiles_.push_back(state);
    row->addWidget(state);
    row->addStretch(1);
  }
  return strip;
}

// Everything but the divider line along the right (column) or bottom (strip) edge.
QRect SidebarWidget::contentRect() const {
  // The last pixel column or row is left free for the divider painted there.
  return compact_ ? rect().adjusted(0, 0, 0, -1) : rect().adjusted(0, 0, -1, 0);
}

void SidebarWidget::placeVersion() {
  if (!version_) return;
  const int h = version_->height();
  // The version line sits 8 px above the bottom, across the width less the divider pixel.
  version_->setGeometry(0, height() - h - 8, width() - 1, h);
}

void SidebarWidget::resizeEvent(QResizeEvent* event) {
  // Content exists after the constructor's build, but is checked before use.
  if (content_) content_->setGeometry(contentRect());
  placeVersion();
  QWidget::resizeEvent(event);
}

void SidebarWidget::paintEvent(QPaintEvent*) {
  const ThemeData& theme = ThemeData::of(this);
  QPainter painter(this);
  // Surface first, then the 1 px divider on the edge chosen by the form.
  painter.fillRect(rect(), theme.colorScheme.surface);
  if (compact_)
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.dividerColor);
  else
    painter.fillRect(QRect(width() - 1, 0, 1, height()), theme.dividerColor);
}

}  // namespace korvi
