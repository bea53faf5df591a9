#pragma once

// Gives the widgets below it their theme (ThemeData::of) and animates a change:
// over kThemeChangeDuration the roles are interpolated from the theme shown at
// that moment to the new one, and every frame of it reaches the widgets as a
// palette change, so they repaint and Qt's own components follow. The popups
// Qt makes by itself for the widgets below it (tooltips, the text fields' menu)
// get the editor's font and the theme shown, drawn by a style that paints from
// the palette on every system.

#include <QWidget>

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <functional>

#include "theme/theme_data.h"
#include "toolkit/animation.h"

namespace korvi {

class ThemeScope : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kThemeChangeDuration{200};

  explicit ThemeScope(QWidget* parent = nullptr);

  // The theme shown now (between two themes while a change animates).
  const ThemeData& theme() const { return current_; }
  // The theme a running change ends at.
  const ThemeData& targetTheme() const { return target_; }
  bool isAnimating() const { return animation_.isAnimating(); }

  // Animates to `theme`; without `animate` it is shown at once.
  void setTheme(const ThemeData& theme, bool animate = true);

  // The nearest scope at or above `widget`, or none.
  static ThemeScope* of(const QWidget* widget);

  // Hands `apply` the theme shown now and again on every change until
  // `follower` goes; for what lies outside the scope, such as the layers of
  // the window's overlay. A second call for the same follower replaces the first.
  void follow(QObject* follower, std::function<void(const ThemeData&)> apply);

 signals:
  void themeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void display(const ThemeData& theme);
  void dressPopup(QWidget* popup) const;

  ThemeData current_;
  ThemeData from_;
  ThemeData target_;
  AnimationController animation_{kThemeChangeDuration};
  QHash<QObject*, QMetaObject::Connection> followers_;
  QList<QPointer<QWidget>> popups_;
};

}  // namespace korvi
