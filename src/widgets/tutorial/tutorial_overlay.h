#pragma once

// The guided tour over the whole main screen. While a tour runs it veils the
// editor, lights a rounded hole around the view the step is about, shows the
// step's card and takes every pointer event, so the editor below gets none.
// While no tour runs it is hidden and takes nothing.

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

#include "state/state_notifier.h"
#include "widgets/tutorial/tutorial_steps.h"

class QScrollArea;
class QScrollBar;

namespace korvi {

class GlobalViewKey;
class OverlayScrollBar;
class ProviderScope;

// Rectangles that agree on all four edges (none agrees only with none).
bool sameRect(const std::optional<QRectF>& a, const std::optional<QRectF>& b);

// The veil with the lit hole around the target.
class SpotlightPainter {
 public:
  static constexpr double kVeilAlpha = 0.55;
  static constexpr double kHoleRadius = 8;
  static constexpr double kOutlineWidth = 2;
  static constexpr double kOutlineAlpha = 0.85;

  explicit SpotlightPainter(std::optional<QRectF> targetRect = std::nullopt)
      : targetRect(targetRect) {}

  std::optional<QRectF> targetRect;

  void paint(QPainter* painter, QSizeF size) const;
  bool shouldRepaint(const SpotlightPainter& old) const {
    return !sameRect(old.targetRect, targetRect);
  }
};

// The card of one step: header with title and counter, the picture if the step
// has one, the explanation and the buttons. A raised panel in the theme's
// surface colour; its content scrolls when the panel is lower than it.
class TutorialCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kElevation = 10;
  static constexpr double kRadius = 12;

  // `onBack` empty: no "Zurück" button.
  TutorialCard(const TutorialStep& step, int index, int total, bool isLast,
               std::function<void()> onSkip, std::function<void()> onBack,
               std::function<void()> onNext, QWidget* parent = nullptr);
  ~TutorialCard() override;

  const TutorialStep& step() const { return step_; }
  int index() const { return index_; }
  int total() const { return total_; }
  bool isLast() const { return isLast_; }

  // How tall the panel is at `width` with all of its content shown.
  double naturalHeight(double width) const;
  // Places the panel, in the parent's coordinates; the widget reaches beyond
  // it by the room its shadow needs.
  void setPanelGeometry(const QRect& panel);
  QRect panelGeometry() const;

  // The buttons, none where the step has no such button.
  QAbstractButton* skipButton() const;
  QAbstractButton* backButton() const;
  QAbstractButton* nextButton() const;
  QScrollArea* scrollArea() const { return scroll_; }
  // The thin bar shown over the content while it scrolls.
  QScrollBar* scrollBar() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Content;
  void layoutContent();

  TutorialStep step_;
  int index_;
  int total_;
  bool isLast_;
  QScrollArea* scroll_ = nullptr;
  OverlayScrollBar* bar_ = nullptr;
  Content* content_ = nullptr;
};

// The overlay has no inputs; its state is the widget below.
struct TutorialOverlay {};

class TutorialOverlayState : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kInflate = 5;
  static constexpr double kMargin = 16;
  static constexpr double kLowOverlayHeight = 52;  // below it the margins shrink
  static constexpr double kMaxCardWidth = 380;
  static constexpr double kMinRoomBelow = 180;

  explicit TutorialOverlayState(ProviderScope& scope, QWidget* parent = nullptr);
  ~TutorialOverlayState() override;

  // The current target in the overlay's coordinates, inflated, or none.
  std::optional<QRectF> targetRect() const { return targetRect_; }
  const SpotlightPainter& spotlight() const { return spotlight_; }
  TutorialCard* card() const { return card_; }
  // Where the card's panel was placed last.
  QRectF cardRect() const { return cardRect_; }

  // The keyed view's box in this overlay, inflated by kInflate; none without a
  // key, a laid-out keyed view of some size, or a laid-out overlay.
  std::optional<QRectF> measure(const GlobalViewKey* key) const;
  // Measures `key` again after the next frame and rebuilds when the box moved.
  void remeasureAfterFrame(const GlobalViewKey* key);

  static double cardWidth(double overlayWidth);
  // The card's panel in an overlay of `size`: right of the target, below it,
  // above it or centred, the first that has room. `naturalHeight` gives the
  // card's full height at a width.
  static QRectF positionCard(QSizeF size, const std::optional<QRectF>& targetRect,
                             const std::function<double(double width)>& naturalHeight);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void setSpotlight(const SpotlightPainter& next);
  void placeCard();
  void dropCard();

  ProviderScope& scope_;
  Subscription tour_;
  std::optional<QRectF> targetRect_;
  SpotlightPainter spotlight_;
  TutorialCard* card_ = nullptr;
  QRectF cardRect_;
};

}  // namespace korvi
