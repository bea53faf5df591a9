/*
 * Implements the shared block drawing helpers and BlockText's cached layout. paintBlockBox fills
 * and then strokes inside a save/restore pair, so the painter's pen, brush and hints are left as
 * it found them. BlockText keeps one LaidOutText for one wrap width: setText drops it, at()
 * rebuilds it when asked for another width, and heightAt measures other widths without replacing
 * it.
 */
#include "widgets/elements/block_style.h"

#include "state/provider.h"

#include <QPainter>

#include <algorithm>

namespace korvi {

QPen blockLinePen() {
  QPen pen{QColor::fromRgba(kBlockBlue)};
  pen.setWidthF(1.0);
  // Flat caps and miter joins keep line ends and corners exactly on the outline instead of
  // extending past it.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void paintBlockBox(QPainter* painter, QSizeF size, QRgb fill) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  const QRectF box(QPointF(0, 0), size);
  painter->fillRect(box, QColor::fromRgba(fill));
  painter->setPen(blockLinePen());
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(box);
  painter->restore();
}

QRectF outlinedBounds(QSizeF size) {
  return QRectF(QPointF(0, 0), size).adjusted(-kBorderHalf, -kBorderHalf, kBorderHalf, kBorderHalf);
}

QPainterPath boxShape(QSizeF size) {
  QPainterPath path;
  path.addRect(QRectF(QPointF(0, 0), size));
  return path;
}

TextStyle blockTextStyle() {
  TextStyle style = TextStyle::block();
  style.textScale = windowTextScale();
  return style;
}

// Falls back to 1.0 when no metrics callback is set, when it yields nothing, or when it reports a
// ratio of zero or less.
double blockDevicePixelRatio(const ProviderScope& scope) {
  const auto& metrics = scope.platform().viewMetrics;
  if (!metrics) return 1.0;
  const auto info = metrics();
  return info && info->devicePixelRatio > 0 ? info->devicePixelRatio : 1.0;
}

QString blockDisplayText(const std::string& text) {
  return text.empty() ? QStringLiteral(" ") : QString::fromStdString(text);
}

// Compares the shown form, so "" and " " both show as " " and switching between them returns false
// and keeps the cached layout.
bool BlockText::setText(const std::string& text) {
  QString shown = blockDisplayText(text);
  if (shown == text_) return false;
  text_ = std::move(shown);
  laidOut_.reset();
  laidOutWidth_ = -1;
  return true;
}

// Negative widths are clamped to 0 first, so -5 and 0 share one layout; the initial laidOutWidth_
// of -1 never matches a clamped width, so the first call always lays out.
const LaidOutText& BlockText::at(double wrapWidth) const {
  wrapWidth = std::max(0.0, wrapWidth);
  if (!laidOut_ || laidOutWidth_ != wrapWidth) {
    laidOut_.emplace(text_, blockTextStyle(), wrapWidth);
    laidOutWidth_ = wrapWidth;
  }
  return *laidOut_;
}

// Reads the cache only on an exact width match; any other width builds a throwaway layout, leaving
// the cached one for the paint width.
double BlockText::heightAt(double wrapWidth) const {
  wrapWidth = std::max(0.0, wrapWidth);
  if (laidOut_ && laidOutWidth_ == wrapWidth) return laidOut_->height();
  return LaidOutText(text_, blockTextStyle(), wrapWidth).height();
}

double BlockText::naturalWidth() const { return measureTextWidth(text_, blockTextStyle()); }

void BlockText::paint(QPainter* painter, QPointF topLeft, double wrapWidth) const {
  at(wrapWidth).paint(painter, topLeft);
}

}  // namespace korvi
