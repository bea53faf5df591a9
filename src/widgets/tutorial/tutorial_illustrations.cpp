/*
 * Builds the tour cards' small pictures from widgets with fixed colours: block boxes, a
 * translucent dragged tile, an alternative sketch, a menu panel and a sketch of a resizable
 * diagram. Each picture fixes its own size in its constructor from the constants here, and its
 * paint code draws within that size. Raised parts reserve shadowReach on every side so
 * paintElevationShadow has room around them. IllustrationFrame wraps a picture in a grey panel,
 * keeping the picture's size and centring it horizontally. The boxes and the tile ignore the
 * mouse.
 */
#include "widgets/tutorial/tutorial_illustrations.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <vector>

#include "theme/block_palette.h"
#include "toolkit/icon_font.h"
#include "toolkit/shadow.h"
#include "toolkit/text.h"

namespace korvi {
namespace {

constexpr QRgb kStrokeBlue = kBlockBlue;
constexpr QRgb kInsertBlue = kAccentBlue;
constexpr QRgb kHandleFill = 0xFFB3D4F5;
constexpr QRgb kDeleteRed = 0xFFD32F2F;
constexpr QRgb kMenuText = 0xDD000000;
constexpr QRgb kGripGrey = 0xFF78909C;
constexpr QRgb kTitleText = 0xFF1A1A1A;

constexpr int kBoxWidth = 260;
constexpr int kBoxHeight = 30;

// Turns a packed ARGB value, with alpha in the top byte, into a QColor that keeps that alpha.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// Sets only size, weight and colour; every other TextStyle field keeps its default, and the colour
// defaults to opaque black.
TextStyle styleOf(double size, QRgb color = 0xFF000000, int weight = 400) {
  TextStyle style;
  style.pixelSize = size;
  style.weight = weight;
  style.color = argb(color);
  return style;
}

// --- block boxes -----------------------------------------------------------

class ElementBox : public QWidget {
 public:
  // The label is always 13 px in the default black; only the fill colour differs from box to box.
  ElementBox(const QString& text, QColor color, QWidget* parent)
      : QWidget(parent), text_(text, styleOf(13)), color_(color) {
    setFixedSize(kBoxWidth, kBoxHeight);
    // Lets clicks pass to whatever lies under the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), color_);
    const QColor border = argb(kStrokeBlue);
    // The border is drawn as four 1 px fills rather than a stroked rect, so it lands on whole
    // pixels with no antialiasing blur.
    p.fillRect(0, 0, width(), 1, border);
    p.fillRect(0, height() - 1, width(), 1, border);
    p.fillRect(0, 0, 1, height(), border);
    p.fillRect(width() - 1, 0, 1, height(), border);
    // Clipping to the inside of the border keeps a long label from painting over the right edge.
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    // Text is 8 px from the left and centred vertically; for example, a 17 px line in the 30 px
    // box starts at y 6.5.
    text_.paint(&p, QPointF(8, (height() - text_.height()) / 2));
  }

 private:
  LaidOutText text_;
  QColor color_;
};

// --- the dragged tile ------------------------------------------------------

class DragChip : public QWidget {
 public:
  static constexpr double kElevation = 4;
  static constexpr double kRadius = 8;
  static constexpr double kPaddingH = 10;
  static constexpr double kPaddingV = 6;
  static constexpr double kIconSize = 14;
  static constexpr double kGap = 6;

  explicit DragChip(QWidget* parent)
      : QWidget(parent), label_(QStringLiteral("Anweisung"), styleOf(12, kInsertBlue)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widget is the chip plus shadowReach on every side, so the shadow around the chip is not
    // clipped; the chip itself starts at (reach, reach).
    const int reach = shadowReach(kElevation);
    // For example, a 60 px label gives 10 + 14 + 6 + 60 + 10 = 100, and ceil keeps fractional
    // widths from cutting the label.
    const double w = kPaddingH + kIconSize + kGap + label_.width() + kPaddingH;
    // The chip is as tall as the taller of the icon and the label line, plus padding.
    const double h = kPaddingV + std::max(kIconSize, label_.height()) + kPaddingV;
    chip_ = QSizeF(std::ceil(w), std::ceil(h));
    setFixedSize(chip_.toSize() + QSize(2 * reach, 2 * reach));
  }

  QSizeF chipSize() const { return chip_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to the shadow, fill, icon and label alike, so the whole tile looks
    // translucent while it is dragged.
    p.setOpacity(0.7);
    const int reach = shadowReach(kElevation);
    const QRectF chip(QPointF(reach, reach), chip_);
    paintElevationShadow(&p, chip, kRadius, kElevation);
    p.setPen(QPen(argb(kChipBorder), 1.5));
    p.setBrush(argb(kChipFill));
    // Inset by half the 1.5 px pen so the stroke lies inside the chip instead of half outside it;
    // the radius shrinks by the same 0.75 to stay concentric.
    p.drawRoundedRect(chip.adjusted(0.75, 0.75, -0.75, -0.75), kRadius - 0.75, kRadius - 0.75);
    const double x = chip.left() + kPaddingH;
    // The instruction tile's icon: the square outline of the palette.
    IconFont::paint(&p, QRectF(x, chip.top(), kIconSize, chip.height()),
                    QStringLiteral("check_box_outline_blank"), kIconSize, argb(kInsertBlue));
    // The label starts after the icon and its gap and is centred vertically in the chip.
    label_.paint(&p, QPointF(x + kIconSize + kGap, chip.top() + (chip.height() - label_.height()) / 2));
  }

 private:
  LaidOutText label_;
  QSizeF chip_;
};

// Draws `text` with its top-left corner at `topLeft`.
void drawText(QPainter* p, const QString& text, const TextStyle& style, QPointF topLeft) {
  // Lays the text out again on every call; nothing is cached.
  LaidOutText(text, style).paint(p, topLeft);
}

// Draws `text` centred in `rect`.
void drawCentred(QPainter* p, const QString& text, const TextStyle& style, const QRectF& rect) {
  const LaidOutText laid(text, style);
  laid.paint(p, QPointF(rect.center().x() - laid.width() / 2,
                        rect.center().y() - laid.height() / 2));
}

// --- the block menu --------------------------------------------------------

constexpr double kMenuElevation = 3;
constexpr double kMenuRadius = 8;
constexpr double kMenuPaddingH = 16;
constexpr double kMenuPaddingV = 8;
constexpr double kMenuRowHeight = 28;
constexpr double kMenuIconSize = 16;
constexpr double kMenuIconGap = 10;

struct MenuRow {
  QString icon;
  QString label;
  QColor color;
};

// Three rows in a fixed order. The colour defaults to kMenuText, and the delete row overrides it
// with red. The list is rebuilt for measuring and for painting, so both see the same labels.
std::vector<MenuRow> menuRows() {
  auto row = [](const char* icon, const QString& label, std::optional<QRgb> color = {}) {
    return MenuRow{QString::fromLatin1(icon), label, argb(color.value_or(kMenuText))};
  };
  return {row("outlined:content_copy", QStringLiteral("Kopieren")),
          row("outlined:content_cut", QStringLiteral("Ausschneiden")),
          row("outlined:delete", QStringLiteral("Löschen"), kDeleteRed)};
}

// The width fits the widest label at the same 13 px the rows are painted with. The height is two
// paddings plus three rows, 2 × 8 + 3 × 28 = 100, which matches the three rows of menuRows.
QSizeF menuPanelSize() {
  double widest = 0;
  for (const MenuRow& row : menuRows())
    widest = std::max(widest, measureTextWidth(row.label, styleOf(13)));
  return {std::ceil(kMenuPaddingH + kMenuIconSize + kMenuIconGap + widest + kMenuPaddingH),
          2 * kMenuPaddingV + 3 * kMenuRowHeight};
}

}  // namespace

// --- IllustrationFrame -----------------------------------------------------

IllustrationFrame::IllustrationFrame(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
  // The frame becomes the content's parent; the content keeps its own size and is only moved,
  // never resized.
  content_->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A fixed vertical policy with height-for-width lets a layout ask heightForWidth, which depends
  // only on the content's height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int IllustrationFrame::heightForWidth(int) const {
  // The width is ignored; for example, a 63 px high picture gives 63 + 2 × 14 = 91.
  return content_->height() + 2 * kPadding;
}

QSize IllustrationFrame::sizeHint() const {
  // The hint is exactly as wide as the content, so the panel adds vertical padding only.
  return {content_->width(), heightForWidth(content_->width())};
}

void IllustrationFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(argb(kColor));
  p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void IllustrationFrame::resizeEvent(QResizeEvent*) {
  // Centres the content horizontally on every resize. When the frame is narrower than the content,
  // the offset goes negative and both sides are cut equally.
  content_->move((width() - content_->width()) / 2, kPadding);
}

QWidget* elementBox(const QString& text, std::optional<QColor> color, QWidget* parent) {
  // No colour given means a white fill.
  return new ElementBox(text, color.value_or(Qt::white), parent);
}

// --- TutorialDragIllustration ----------------------------------------------

TutorialDragIllustration::TutorialDragIllustration(QWidget* parent) : QWidget(parent) {
  // Two 30 px boxes with a 3 px gap for the insertion bar: 30 + 3 + 30 = 63 high and 260 + 2 × 12
  // = 284 wide.
  setFixedSize(kBoxWidth + 2 * kSideMargin, 2 * kBoxHeight + 3);
  elementBox(QStringLiteral("anzahl = 0"), std::nullopt, this)->move(kSideMargin, 0);
  elementBox(QStringLiteral("Ausgabe: anzahl"), std::nullopt, this)
      ->move(kSideMargin, kBoxHeight + 3);
  // Created after the boxes, so as a later sibling it paints over them.
  auto* chip = new DragChip(this);
  chip_ = chip;
  // Top edge 14 px below the boxes' top, right edge 6 px beyond their right edge.
  const int reach = shadowReach(DragChip::kElevation);
  const double right = kSideMargin + kBoxWidth + 6;
  // Places the chip rather than its widget. The chip's right edge lands at 12 + 260 + 6 = 278; for
  // example, a 100 px chip starts at x 178. Subtracting reach puts the shadow margin outside that
  // point.
  chip->move(static_cast<int>(std::lround(right - chip->chipSize().width())) - reach, 14 - reach);
}

// Rows 30 to 32, the gap between the first box (0 to 29) and the second (from 33), across the
// boxes' full width.
QRect TutorialDragIllustration::barRect() const { return {kSideMargin, kBoxHeight, kBoxWidth, 3}; }

void TutorialDragIllustration::paintEvent(QPaintEvent*) {
  // Only the bar is painted here; the boxes and the chip are child widgets that paint themselves.
  QPainter(this).fillRect(barRect(), argb(kInsertBlue));
}

// --- TutorialEditIllustration ----------------------------------------------

TutorialEditIllustration::TutorialEditIllustration(QWidget* parent) : QWidget(parent) {
  // Two boxes stacked with no gap, 260 × 60.
  setFixedSize(kBoxWidth, 2 * kBoxHeight);
  elementBox(QStringLiteral("Wiederhole solange i < laenge"), std::nullopt, this)->move(0, 0);
  // The bar at the end stands for the text cursor of the inline editor.
  elementBox(QStringLiteral("zaehler = zaehler + 1|"), argb(kEditorFill), this)
      ->move(0, kBoxHeight);
}

// --- AlternativePainter ----------------------------------------------------

void AlternativePainter::paint(QPainter* p, QSizeF size) const {
  const double w = size.width();
  const double h = size.height();
  const QColor stroke = argb(kStrokeBlue);
  // save and restore keep the render hint, pen and brush from leaking into the caller's painter.
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->fillRect(QRectF(0, 0, w, h), Qt::white);
  p->setPen(QPen(stroke, 1));
  p->setBrush(Qt::NoBrush);
  // The half-pixel offset and the size minus one put the 1 px pen exactly on the outermost row and
  // column of pixels.
  p->drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  // At 260 px wide the apex is at (150.8, 42). The header's two diagonals meet there, and the
  // vertical line from it splits the True and False branches below.
  const QPointF apex(kApexRatio * w, kHeaderBottom);
  p->drawLine(QPointF(0, 0), apex);
  p->drawLine(QPointF(w, 0), apex);
  p->drawLine(QPointF(0, kHeaderBottom), QPointF(w, kHeaderBottom));
  p->drawLine(apex, QPointF(apex.x(), h));

  const LaidOutText condition(QStringLiteral("zahlen[j] > zahlen[j+1]"), styleOf(13));
  // The condition is centred on the apex, not on the box, so it sits over the point where the
  // diagonals meet, 4 px from the top.
  condition.paint(p, QPointF(apex.x() - condition.width() / 2, 4));
  drawText(p, QStringLiteral("True"), styleOf(10), QPointF(6, 28));
  // "False" starts 32 px from the right edge, which leaves room for the word at 10 px.
  drawText(p, QStringLiteral("False"), styleOf(10), QPointF(w - 32, 28));

  p->setBrush(argb(kHandleFill));
  // Drawn last with the stroke pen still set, so the handle is a filled, outlined circle over the
  // lines' meeting point.
  p->drawEllipse(apex, kHandleRadius, kHandleRadius);
  p->restore();
}

TutorialAlternativeIllustration::TutorialAlternativeIllustration(QWidget* parent)
    : QWidget(parent) {
  setFixedSize(260, 76);
}

void TutorialAlternativeIllustration::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The painter receives the widget's size, so the same drawing scales to any size it is given.
  painter_.paint(&p, QSizeF(size()));
}

// --- TutorialContextMenuIllustration ---------------------------------------

TutorialContextMenuIllustration::TutorialContextMenuIllustration(QWidget* parent)
    : QWidget(parent) {
  const int reach = shadowReach(kMenuElevation);
  // The panel size plus shadowReach on every side, the same margin that panelRect removes again.
  setFixedSize(menuPanelSize().toSize() + QSize(2 * reach, 2 * reach));
}

QRect TutorialContextMenuIllustration::panelRect() const {
  const int reach = shadowReach(kMenuElevation);
  return rect().adjusted(reach, reach, -reach, -reach);
}

void TutorialContextMenuIllustration::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF panel(panelRect());
  paintElevationShadow(&p, panel, kMenuRadius, kMenuElevation);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(panel, kMenuRadius, kMenuRadius);
  // Rows start below the top padding and move down by a fixed 28 px, so the three rows fill
  // exactly the height menuPanelSize reserved.
  double y = panel.top() + kMenuPaddingV;
  const double x = panel.left() + kMenuPaddingH;
  for (const MenuRow& row : menuRows()) {
    IconFont::paint(&p, QRectF(x, y, kMenuIconSize, kMenuRowHeight), row.icon, kMenuIconSize,
                    row.color);
    TextStyle label = styleOf(13);
    // The label takes the row's colour, so the delete row's text is red like its icon.
    label.color = row.color;
    const LaidOutText text(row.label, label);
    text.paint(&p, QPointF(x + kMenuIconSize + kMenuIconGap, y + (kMenuRowHeight - text.height()) / 2));
    y += kMenuRowHeight;
  }
}

// --- TutorialResizeIllustration --------------------------------------------

TutorialResizeIllustration::TutorialResizeIllustration(QWidget* parent) : QWidget(parent) {
  // 28 + 30 + 2 × 1.5 = 61 for the sketch against 44 for the handle, so the widget is (230 + 8 +
  // 16) × 61 = 254 × 61.
  const double sketchHeight = kTitleBarHeight + kBodyHeight + 2 * kBorder;
  setFixedSize(kSketchWidth + kGap + kHandleWidth,
               static_cast<int>(std::ceil(std::max<double>(sketchHeight, kHandleHeight))));
}

QRectF TutorialResizeIllustration::sketchRect() const {
  const double h = kTitleBarHeight + kBodyHeight + 2 * kBorder;
  // Centred vertically; with the sizes above the sketch fills the height, so its top is 0.
  return {0, (height() - h) / 2, static_cast<double>(kSketchWidth), h};
}

TextStyle TutorialResizeIllustration::signStyle() {
  TextStyle style = styleOf(12, kStrokeBlue);
  style.family = signFontFamily();
  return style;
}

QRectF TutorialResizeIllustration::handleRect() const {
  // The handle is centred vertically beside the sketch: (61 − 44) / 2 = 8.5 px from the top.
  return {static_cast<double>(kSketchWidth + kGap), (height() - kHandleHeight) / 2.0,
          static_cast<double>(kHandleWidth), static_cast<double>(kHandleHeight)};
}

void TutorialResizeIllustration::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor stroke = argb(kStrokeBlue);
  constexpr double radius = 8;

  const QRectF sketch = sketchRect();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The white fill is drawn first with no pen; the border is stroked last, so the title bar's fill
  // cannot cover it.
  p.drawRoundedRect(sketch, radius, radius);

  // The title bar inside the border, its upper corners rounded.
  const QRectF inner = sketch.adjusted(kBorder, kBorder, -kBorder, -kBorder);
  const QRectF bar(inner.topLeft(), QSizeF(inner.width(), kTitleBarHeight));
  constexpr double barRadius = 6;
  QPainterPath barPath;
  // The path runs up the left side to where the corner begins and arcs from the circle's left
  // point to its top. After the straight top edge it arcs again to the right side. The bottom
  // corners stay square so the bar joins the body.
  barPath.moveTo(bar.left(), bar.bottom());
  barPath.lineTo(bar.left(), bar.top() + barRadius);
  barPath.arcTo(QRectF(bar.left(), bar.top(), 2 * barRadius, 2 * barRadius), 180, -90);
  barPath.lineTo(bar.right() - barRadius, bar.top());
  barPath.arcTo(QRectF(bar.right() - 2 * barRadius, bar.top(), 2 * barRadius, 2 * barRadius), 90,
                -90);
  barPath.lineTo(bar.right(), bar.bottom());
  barPath.closeSubpath();
  p.fillPath(barPath, argb(kChipFill));
  // A 1 px stroke-coloured line along the bar's bottom separates the title from the body.
  p.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), stroke);

  constexpr double gripSize = 14;
  const double gripX = bar.left() + 6;
  IconFont::paint(&p, QRectF(gripX, bar.top(), gripSize, bar.height()),
                  QStringLiteral("drag_indicator"), gripSize, argb(kGripGrey));
  const LaidOutText title(QStringLiteral("Struktogramm"), styleOf(13, kTitleText, 700));
  // The title starts 4 px after the grip icon, bold, centred on the bar's middle.
  title.paint(&p, QPointF(gripX + gripSize + 4, bar.center().y() - title.height() / 2));

  const QRectF body(inner.left(), bar.bottom(), inner.width(), kBodyHeight);
  drawCentred(&p, QStringLiteral("…"), styleOf(13), body);

  p.setPen(QPen(stroke, kBorder));
  p.setBrush(Qt::NoBrush);
  const double half = kBorder / 2;
  // A pen kBorder wide, inset by half its width so the whole stroke lies inside the sketch; the
  // radius shrinks by the same half to stay concentric with the fill.
  p.drawRoundedRect(sketch.adjusted(half, half, -half, -half), radius - half, radius - half);

  // The width handle beside the diagram.
  const QRectF handle = handleRect();
  QColor handleBorder = stroke;
  // The handle's border is the stroke colour at half transparency.
  handleBorder.setAlphaF(0.5);
  p.setPen(QPen(handleBorder, 1));
  p.setBrush(argb(kChipFill));
  p.drawRoundedRect(handle.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
  // Roboto has no "∥"; a fallback font would differ from machine to machine.
  // Its two strokes, each under a pixel wide, stay apart only when the first
  // starts on a device pixel, so the centred sign is moved by under half a pixel.
  const TextStyle parallel = signStyle();
  const QString sign = QStringLiteral("∥");
  const LaidOutText laid(sign, parallel);
  // Device pixels per logical pixel, or 1 when the painter has no device.
  const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QRawFont raw = QRawFont::fromFont(fontFor(parallel));
  const QList<quint32> glyphs = raw.glyphIndexesForString(sign);
  // How far the first glyph's outline starts right of its pen position; 0 when the font gives the
  // sign no glyph.
  const double inkLeft = glyphs.isEmpty() ? 0.0 : raw.pathForGlyph(glyphs.front()).boundingRect().left();
  const double x = handle.center().x() - laid.width() / 2;
  // Rounds the ink's left edge, not the pen position, to a device pixel. For example, at ratio 2
  // with x + inkLeft = 120.3: 240.6 rounds to 241, giving 120.5, so the sign moves by 0.2 px. The
  // move is never more than half a device pixel.
  const double snapped = std::round((x + inkLeft) * ratio) / ratio - inkLeft;
  laid.paint(&p, QPointF(snapped, handle.center().y() - laid.height() / 2));
}

}  // namespace korvi
