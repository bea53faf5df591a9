/*
 * Shows notices one at a time in a bar along the bottom of a window's overlay. of() finds the
 * single host among the overlay's direct children by object name, or makes one; showNotice()
 * queues text and starts it when nothing is showing. Each notice runs shown_ from 0 to 1, and
 * reaching 1 calls next(), which shows the following text or clears and hides the host. The bar's
 * height follows the wrapped text and is worked out again when the overlay resizes or the style
 * changes.
 */
#include "toolkit/notice_host.h"

#include "toolkit/overlay_layer.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvi {
namespace {

constexpr double kPaddingH = 16;
constexpr double kPaddingV = 14;
constexpr double kMinHeight = 48;

}  // namespace

NoticeHost* NoticeHost::of(QWidget* anyWidget) {
  OverlayLayer* overlay = OverlayLayer::of(anyWidget);
  if (!overlay) return nullptr;
  if (auto* host = overlay->findChild<NoticeHost*>(QStringLiteral("korvi_notices"),
                                                   Qt::FindDirectChildrenOnly)) {
    return host;
  }
  auto* host = new NoticeHost(overlay);
  overlay->insert(host);
  // insert() shows the layer, so the new host is hidden right away until a notice arrives.
  host->hide();
  return host;
}

NoticeHost::NoticeHost(QWidget* overlay) : QWidget(overlay) {
  setObjectName(QStringLiteral("korvi_notices"));
  setFocusPolicy(Qt::NoFocus);
  // The host watches the overlay's resizes to keep the bar across the full width and at the
  // bottom.
  overlay->installEventFilter(this);
  connect(&shown_, &AnimationController::valueChanged, this, [this](double t) {
    if (t >= 1) next();
  });
}

void NoticeHost::showNotice(const QString& text) {
  waiting_.push_back(text);
  // An empty current_ means nothing is showing; otherwise the text waits until shown_ reaches 1.
  if (current_.isEmpty()) next();
}

void NoticeHost::setNoticeStyle(const NoticeStyle& style) {
  if (style == style_) return;
  style_ = style;
  if (!current_.isEmpty()) placeAtBottom();
  update();
}

void NoticeHost::next() {
  if (waiting_.empty()) {
    current_.clear();
    shown_.reset();
    hide();
    return;
  }
  current_ = waiting_.front();
  waiting_.pop_front();
  placeAtBottom();
  raise();
  show();
  update();
  // The reset before forward() restarts the timing from 0 for every notice.
  shown_.reset();
  shown_.forward();
}

double NoticeHost::lineBox() const {
  // With a multiple set, 1.43 at 14 px gives a line box of 20.02 px; 0 falls back to the font's
  // metrics.
  return style_.lineHeight > 0 ? style_.lineHeight * style_.text.scaledPixelSize()
                               : lineMetricsFor(style_.text).height();
}

void NoticeHost::placeAtBottom() {
  QWidget* overlay = parentWidget();
  // The text wraps at the overlay width minus 16 px on each side. Two lines of 20.02 px plus 28 px
  // of padding give 68.04, which rounds to a height of 68.
  const LaidOutText text(current_, style_.text, std::max(0.0, overlay->width() - 2 * kPaddingH));
  const double textHeight = text.lineCount() * lineBox();
  // To the nearest pixel: a 14 px line of 1.43 keeps the bar 48 high.
  const int height =
      static_cast<int>(std::lround(std::max(kMinHeight, textHeight + 2 * kPaddingV)));
  setGeometry(0, overlay->height() - height, overlay->width(), height);
}

bool NoticeHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && !current_.isEmpty()) {
    placeAtBottom();
  }
  // Returns false so the overlay still receives its own resize.
  return false;
}

void NoticeHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), style_.background);
  const LaidOutText text(current_, style_.text, std::max(0.0, width() - 2 * kPaddingH));
  const double box = lineBox();
  const double natural = text.lineHeight();
  // Centres the block of lines: a 48 px bar holding one 20.02 px box starts at 13.99.
  const double top = (height() - text.lineCount() * box) / 2;
  // Each line centred in its own line box: the whole text drawn once per line,
  // shifted so that line lands in its box, and clipped to that box.
  for (int i = 0; i < text.lineCount(); ++i) {
    const double boxTop = top + i * box;
    p.save();
    p.setClipRect(QRectF(0, boxTop, width(), box));
    // Shifting by −i × natural moves line i of the text up to the top of box i, and (box −
    // natural) / 2 centres it in that box.
    text.paint(&p, QPointF(kPaddingH, boxTop + (box - natural) / 2 - i * natural));
    p.restore();
  }
}

void showNotice(QWidget* anyWidget, const QString& text) {
  // Does nothing when the widget has no overlay, for example when it is null.
  if (NoticeHost* host = NoticeHost::of(anyWidget)) host->showNotice(text);
}

}  // namespace korvi
