#pragma once

// The pan-and-zoom work area. A QGraphicsView whose own transform stays the
// identity and whose scene rectangle is the viewport; the shared Transformation
// is the transform of the root item CanvasBox, so a view point is exactly
// M × canvas point. Frames are keyed by diagram id and keep their state across
// reorders. The grid is drawn in the view's background (never in a capture).

#include "models/canvas_state.h"
#include "state/state_notifier.h"
#include "toolkit/gesture_recognizer.h"
#include "widgets/canvas/canvas_box.h"
#include "widgets/canvas/canvas_context_menu.h"
#include "widgets/canvas/diagram_index.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/diagram_render_registry.h"

namespace korvi {

class ProviderScope;
class Transformation;
class DiagramWidgetState;

struct KorviCanvas {
  Transformation* transformation = nullptr;  // owned by the main screen
};

class KorviCanvasState : public QGraphicsView {
 public:
  static constexpr double kMinScale = 0.2;
  static constexpr double kMaxScale = 4.0;
  static constexpr double kBoundaryMargin = 600;  // right and bottom; 0 left and top
  static constexpr double kWheelZoomDivisor = 200;
  // Logical pixels of scroll per wheel notch (120 eighths of a degree), as a
  // Windows wheel set to three lines scrolls a browser page: 100.
  static constexpr double kWheelPixelsPerNotch = 100;
  static constexpr int kEdgeScrollIntervalMs = 16;
  static constexpr double kEdgeBand = 80;
  static constexpr double kEdgeScrollMaxStep = 10;

  KorviCanvasState(ProviderScope& scope, KorviCanvas config, QWidget* parent = nullptr);
  ~KorviCanvasState() override;

  const KorviCanvas& config() const { return config_; }

  // The canvas menu at a window position, for a canvas position.
  ContextMenuOverlay* showCanvasContextMenu(QPointF windowPosition, QPointF canvasPosition);
  void onLongPressStart(const PointerDetails& at);

  // Edge scrolling while a palette block is dragged over the canvas.
  void startEdgeScroll();
  void stopEdgeScroll();
  void tick();
  QPointF lastPointerPosition() const { return lastPointerPosition_; }

  // The palette's in-app drag holds the mouse grab, so it reports its pointer
  // here (positions in the viewport's logical pixels).
  void onPaletteDragMove(QPointF viewPosition);
  void onPaletteDragRelease();

  // The topmost item of type T (or with an ancestor of type T) under a viewport
  // position, e.g. the drop zone under the palette drag's pointer.
  template <class T>
  T* itemAt(QPointF viewPosition) const {
    for (QGraphicsItem* item : scene_.items(mapToScene(viewPosition.toPoint()))) {
      for (QGraphicsItem* it = item; it; it = it->parentItem()) {
        if (auto* found = dynamic_cast<T*>(it)) return found;
      }
    }
    return nullptr;
  }

  // Frames are built for the diagrams that lie in the visible area or near it,
  // at most this many (the topmost), and for those held; the others as they
  // come into view or are held.
  static constexpr int kMaxFrames = 2000;

  // The frame of a diagram id, or nullptr (also when it is not built).
  DiagramWidgetState* frame(const std::string& diagramId) const;
  // Keeps the frame of a diagram built, building it now: what the render
  // registry's key of the diagram calls for a capture (CaptureKey::hold).
  CaptureKey::Hold holdFrame(const std::string& diagramId);
  // The canvas area frames are built for: the visible area and a margin.
  QRectF buildArea() const { return buildArea_; }
  // Frames from the bottom of the drawing order to the top.
  std::vector<DiagramWidgetState*> framesInDrawingOrder() const;
  // Runs the scene's pending builds and layout passes now (capture, tests).
  void flush();

  // The area the gestures keep the view inside, in canvas units: from (0, 0) to
  // the view's size plus the margin, grown to every diagram's frame plus the
  // margin. Follows the document and the view; what diagrams add is kept from
  // one build to the next, so a gesture walks the built frames only.
  QRectF boundary() const;
  // The effective smallest zoom scale: the boundary fills the view.
  double minimumScale() const;
  // Pan and zoom as the gestures do, kept inside the boundary.
  void panBy(QPointF viewDelta);
  void zoomAbout(QPointF viewPosition, double factor);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;  // trackpad pinch zooms

 private:
  friend struct KorviCanvasTestAccess;

  // Frames for the canvas holder's current document.
  void rebuild();
  // The drawing order and the registry's keys for a new diagram list.
  void takeDiagrams(const DiagramList& diagrams);
  void dropKeys();
  QRectF visibleArea() const;
  bool wanted(std::uint32_t index, const QRectF& area,
              const std::map<std::string, std::vector<DiagramWidgetState*>>& built) const;
  void keepSelection(const CanvasStatePtr& state);
  void selectFirstIfNoneSelected();
  void onTap();
  void onSecondaryTap(const PointerDetails& at);
  void onPointerMove(QPointF viewPosition);
  void onPointerRelease();
  void applyGestureMatrix(QTransform matrix);
  void onTransformationChanged();

  ProviderScope& scope_;
  KorviCanvas config_;
  QGraphicsScene scene_;
  CanvasBox* box_;
  std::map<std::string, std::vector<DiagramWidgetState*>> frames_;
  DiagramList diagrams_;                // the list the fields below were made for
  std::vector<DiagramPtr> order_;       // its drawing order
  std::unordered_map<const DiagramModel*, double> estimatedHeights_;
  // Per id its registry key and the first diagram with it in the drawing
  // order; sameId_ links each diagram to the next with its id.
  struct Slot {
    CaptureKeyPtr key;
    std::uint32_t first = 0;
  };
  std::unordered_map<std::string, Slot> keys_;
  std::vector<std::uint32_t> sameId_;
  DiagramIndex index_;        // the estimated rectangles, in drawing order
  std::vector<char> built_;   // per diagram in drawing order: has a frame
  QPointF unbuiltExtent_;     // the farthest right and bottom edge of those without one
  std::unordered_map<std::string, int> held_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  QRectF buildArea_;
  std::unique_ptr<QTimer> edgeScrollTimer_;
  QPointF lastPointerPosition_;
  GestureRecognizer gesture_;
  Subscription canvasSubscription_;
  QMetaObject::Connection transformationConnection_;
};

}  // namespace korvi
