#pragma once

// One tile of the block palette: a drag source for one block kind. The drag is
// in-app: the tile keeps the mouse from press to release, a feedback card
// follows the pointer above the window, and the receivers (canvas pointer
// hooks, the drop zone under the pointer) are reached through PaletteDragTarget.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "models/korvi_element.h"
#include "toolkit/gesture_recognizer.h"

namespace korvi {

class ProviderScope;

// Where a palette drag goes; the main screen wires it to the canvas. Positions
// are global (screen) positions of the pointer.
struct PaletteDragTarget {
  std::function<void(QPoint globalPosition)> pointerMove;
  std::function<void(QPoint globalPosition)> pointerRelease;
  // Hands the block kind to the drop zone under the pointer; false when none is there.
  std::function<bool(QPoint globalPosition, KorviElementType type)> drop;
};

struct SidebarTile {
  KorviElementType elementType = KorviElementType::instruction;
  QString label;
  QString icon;  // an icon font name
  bool compact = false;
};

// The card under the pointer while a tile is dragged. Fixed colours in both
// schemes; drawn at opacity 0.55; never takes input.
class SidebarDragFeedback : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kOpacity = 0.55;
  static constexpr int kShadowMargin = 6;  // room around the card for its shadow

  SidebarDragFeedback(const SidebarTile& tile, QWidget* parent);
  // The card itself, in the parent's coordinates (the widget adds its shadow).
  QRect cardGeometry() const {
    return geometry().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SidebarTile tile_;
  QImage picture_;  // the card at full opacity
};

class SidebarTileState : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kDraggingOpacity = 0.4;
  static constexpr int kCompactTileWidth = 52;
  static constexpr int kTileHeight = 44;

  SidebarTileState(SidebarTile tile, ProviderScope& scope, const PaletteDragTarget& target,
                   QWidget* parent = nullptr);
  ~SidebarTileState() override;

  const SidebarTile& tile() const { return tile_; }
  bool isHovered() const { return isHovered_; }
  bool isDragging() const { return feedback_ != nullptr; }
  // The card that follows the pointer, while a drag runs.
  SidebarDragFeedback* feedback() const { return feedback_; }

  QSize sizeHint() const override;

  // Ends a running drag without a drop, as a release outside every zone would.
  void cancelDrag();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void buildTile(QPainter& painter);
  void buildCompactTile(QPainter& painter);
  void paintBox(QPainter& painter, const QRectF& box);

  void startDrag(const PointerDetails& at);
  void updateDrag(const PointerDetails& at);
  void endDrag(const PointerDetails& at);
  void moveFeedback(QPoint globalPosition);
  void finishDrag();

  SidebarTile tile_;
  ProviderScope& scope_;
  const PaletteDragTarget& target_;
  GestureRecognizer gestures_;
  bool isHovered_ = false;
  QPoint grabOffset_;
  QPointer<SidebarDragFeedback> feedback_;
};

}  // namespace korvi
