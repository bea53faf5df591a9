#pragma once

// Drawing values shared by every block view. They are part of the exported
// picture, and the dark colour scheme does not change them.

#include "models/block_widths.h"
#include "theme/block_palette.h"
#include "toolkit/text.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <string>

class QPainter;
class QGraphicsItem;

namespace korvi {

class ProviderScope;

inline constexpr QRgb kBlockFill = 0xFFFFFFFF;
// Text keeps this far from the sides of its box's content...
inline constexpr double kTextPadX = 8.0;
// ...and this far from its top and bottom.
inline constexpr double kTextPadY = 5.0;
// Boxes have a 1 px border centred on their outline; their content starts half
// of it inside.
inline constexpr double kBorderHalf = 0.5;
// Least height of an instruction, a function call and a loop's text part.
inline constexpr double kBlockMinHeight = 30.0;
// The empty strip left of a loop's body, showing the loop's white fill.
inline constexpr double kLoopStrip = 18.0;
// Widths a diagram is measured with: an empty list, and what a box adds around its
// text (padding, borders and a little air).
inline constexpr double kEmptyListWidth = 40.0;
inline constexpr double kTextSides = 22.0;
// How the views' width measures walk a block tree (see models/block_widths.h).
inline constexpr WidthRules kBlockWidthRules{kEmptyListWidth, 0.0, kLoopStrip};
// Lists at this depth and deeper are not shown inside loops and alternatives.
inline constexpr int kMaxShownDepth = 5;

// The 1 px block-blue line of every border, diagonal and edge.
QPen blockLinePen();

// Fills the box white and strokes its outline with a 1 px blue line centred on
// it, so that boxes that touch share one line.
void paintBlockBox(QPainter* painter, QSizeF size, QRgb fill = kBlockFill);

// A bordered box paints half of its outline outside its size.
QRectF outlinedBounds(QSizeF size);
// Hit area of a box: its size, not the outline's outer half.
QPainterPath boxShape(QSizeF size);

// The block text style at the window's text scale.
TextStyle blockTextStyle();
// The device pixel ratio of the window the views are shown in (1 without one).
double blockDevicePixelRatio(const ProviderScope& scope);

// A block text as it is drawn: an empty text is a single space, so that it
// keeps the height of one line.
QString blockDisplayText(const std::string& text);

// A block text laid out for its current wrap width; laid out again only when
// the text or the width changes.
class BlockText {
 public:
  // Returns true when the text changed.
  bool setText(const std::string& text);
  const LaidOutText& at(double wrapWidth) const;
  double heightAt(double wrapWidth) const;
  double naturalWidth() const;
  void paint(QPainter* painter, QPointF topLeft, double wrapWidth) const;

 private:
  QString text_ = QStringLiteral(" ");
  mutable std::optional<LaidOutText> laidOut_;
  mutable double laidOutWidth_ = -1;
};

}  // namespace korvi
