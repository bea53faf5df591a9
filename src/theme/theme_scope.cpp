#include "theme/theme_scope.h"

#include <QToolTip>

namespace korvi {

ThemeScope::ThemeScope(QWidget* parent)
    : QWidget(parent), current_(ThemeData::light()), from_(current_), target_(current_) {
  connect(&animation_, &AnimationController::valueChanged, this, [this](double t) {
    display(ThemeData::lerp(from_, target_, t));
  });
  display(current_);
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
  emit themeChanged();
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
