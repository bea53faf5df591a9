#include "toolkit/notice_host.h"

#include "toolkit/overlay_layer.h"
#include "toolkit/text.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace korvi {
namespace {

constexpr double kPaddingH = 16;
constexpr double kPaddingV = 14;
constexpr double kMinHeight = 48;

TextStyle noticeTextStyle(const QColor& color) {
  TextStyle style;
  style.pixelSize = NoticeHost::kTextSize;
  style.color = color;
  return style;
}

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
  host->hide();
  return host;
}

NoticeHost::NoticeHost(QWidget* overlay) : QWidget(overlay) {
  setObjectName(QStringLiteral("korvi_notices"));
  setFocusPolicy(Qt::NoFocus);
  overlay->installEventFilter(this);
  timer_.setSingleShot(true);
  timer_.setInterval(kDuration);
  connect(&timer_, &QTimer::timeout, this, &NoticeHost::next);
}

void NoticeHost::showNotice(const QString& text) {
  waiting_.push_back(text);
  if (current_.isEmpty() && !timer_.isActive()) next();
}

void NoticeHost::setNoticeStyle(const NoticeStyle& style) {
  style_ = style;
  update();
}

void NoticeHost::setDuration(std::chrono::milliseconds duration) { timer_.setInterval(duration); }

void NoticeHost::next() {
  if (waiting_.empty()) {
    current_.clear();
    hide();
    return;
  }
  current_ = waiting_.front();
  waiting_.pop_front();
  placeAtBottom();
  raise();
  show();
  update();
  timer_.start();
}

void NoticeHost::placeAtBottom() {
  QWidget* overlay = parentWidget();
  const LaidOutText text(current_, noticeTextStyle(style_.text),
                         std::max(0.0, overlay->width() - 2 * kPaddingH));
  const int height = static_cast<int>(std::ceil(std::max(kMinHeight, text.height() + 2 * kPaddingV)));
  setGeometry(0, overlay->height() - height, overlay->width(), height);
}

bool NoticeHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && !current_.isEmpty()) {
    placeAtBottom();
  }
  return false;
}

void NoticeHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), style_.background);
  const LaidOutText text(current_, noticeTextStyle(style_.text),
                         std::max(0.0, width() - 2 * kPaddingH));
  text.paint(&p, QPointF(kPaddingH, (height() - text.height()) / 2));
}

void showNotice(QWidget* anyWidget, const QString& text) {
  if (NoticeHost* host = NoticeHost::of(anyWidget)) host->showNotice(text);
}

}  // namespace korvi
