#pragma once

// Brief notices: a short text in a bar along the bottom of the window, in the
// window's overlay, for four seconds. Notices given while one shows wait their
// turn and then get their own four seconds.

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <deque>

namespace korvi {

struct NoticeStyle {
  QColor background = QColor::fromRgba(0xFF2E3135);  // light inverse surface
  QColor text = QColor::fromRgba(0xFFEFF0F7);        // light inverse on-surface
};

class NoticeHost : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDuration{4000};
  static constexpr double kTextSize = 14;

  // The notice bar of the window that `anyWidget` lies in, made on first use.
  static NoticeHost* of(QWidget* anyWidget);

  void showNotice(const QString& text);
  QString currentText() const { return current_; }  // empty while none shows
  void setNoticeStyle(const NoticeStyle& style);
  void setDuration(std::chrono::milliseconds duration);  // for tests

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit NoticeHost(QWidget* overlay);
  void next();
  void placeAtBottom();

  QString current_;
  std::deque<QString> waiting_;
  NoticeStyle style_;
  QTimer timer_;
};

// Shorthand: NoticeHost::of(anyWidget)->showNotice(text).
void showNotice(QWidget* anyWidget, const QString& text);

}  // namespace korvi
