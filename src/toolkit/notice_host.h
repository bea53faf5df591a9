#pragma once

// Brief notices: a short text in a bar along the bottom of the window, in the
// window's overlay, for four seconds. Notices given while one shows wait their
// turn and then get their own four seconds. The time runs on AnimationClock,
// so tests step it by hand.

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>

#include "toolkit/animation.h"
#include "toolkit/text.h"

namespace korvi {

struct NoticeStyle {
  QColor background = QColor::fromRgba(0xFF2E3135);  // light inverse surface
  // Light inverse on-surface, 14 px.
  TextStyle text = TextStyle{14, 400, QColor::fromRgba(0xFFEFF0F7), 1.0, {}};
  double lineHeight = 0;  // a multiple of the size; 0: the font's own

  bool operator==(const NoticeStyle&) const = default;
};

class NoticeHost : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDuration{4000};

  // The notice bar of the window that `anyWidget` lies in, made on first use.
  static NoticeHost* of(QWidget* anyWidget);

  void showNotice(const QString& text);
  QString currentText() const { return current_; }  // empty while none shows
  void setNoticeStyle(const NoticeStyle& style);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit NoticeHost(QWidget* overlay);
  void next();
  void placeAtBottom();
  double lineBox() const;

  QString current_;
  std::deque<QString> waiting_;
  NoticeStyle style_;
  AnimationController shown_{kDuration};  // 0 -> 1 over a notice's time
};

// Shorthand: NoticeHost::of(anyWidget)->showNotice(text).
void showNotice(QWidget* anyWidget, const QString& text);

}  // namespace korvi
