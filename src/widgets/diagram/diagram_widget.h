#pragma once

// The frame of one diagram on the canvas: the body (title bar over the blocks,
// on a light background inside a rounded blue border) and, to its right, the
// width handle.
//
// Item tree:
//   DiagramWidgetState          placed at position + pending move offset
//     DiagramBody               the capture root the render registry's key reaches
//       DiagramBodyContent      background, clips its children to the outline
//         TitleBarState
//         ElementListWidget   the top-level blocks
//       DiagramBorder           drawn over the content, not clipped
//     WidthHandle               never part of a capture

#include "models/diagram_model.h"
#include "services/diagram_render_registry.h"
#include "state/state_notifier.h"
#include "theme/block_palette.h"
#include "toolkit/layout_item.h"
#include "widgets/diagram/gesture_item.h"
#include "widgets/diagram/title_bar.h"

namespace korvi {

class ProviderScope;
class Transformation;
class DiagramWidgetState;
class ElementListWidget;
struct ElementListConfig;

struct DiagramWidget {
  DiagramPtr diagram;
  Transformation* transformation = nullptr;
};

inline constexpr QRgb kDiagramBlue = kBlockBlue;

class DiagramBodyContent : public GestureItem {
 public:
  static constexpr QRgb kBackground = 0xFFF5F8FF;
  static constexpr double kCornerRadius = 8;

  explicit DiagramBodyContent(DiagramWidgetState& frame, QGraphicsItem* parent);
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;

 private:
  DiagramWidgetState& frame_;
};

class DiagramBorder : public LayoutItem {
 public:
  static constexpr double kSelectedWidth = 3.0;
  static constexpr double kNormalWidth = 1.5;

  explicit DiagramBorder(DiagramWidgetState& frame, QGraphicsItem* parent);
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;

 private:
  DiagramWidgetState& frame_;
};

class DiagramBody : public LayoutItem {
 public:
  explicit DiagramBody(DiagramWidgetState& frame, QGraphicsItem* parent);
  DiagramBodyContent* content() const { return content_; }
  DiagramBorder* border() const { return border_; }

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;

 private:
  DiagramBodyContent* content_;
  DiagramBorder* border_;
};

class WidthHandle : public GestureItem {
 public:
  static constexpr double kStripWidth = 48;
  static constexpr double kPillWidth = 20;
  static constexpr double kPillHeight = 52;

  explicit WidthHandle(DiagramWidgetState& frame, QGraphicsItem* parent);
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;

 private:
  DiagramWidgetState& frame_;
};

class DiagramWidgetState : public LayoutItem {
 public:
  DiagramWidgetState(ProviderScope& scope, DiagramWidget config, QGraphicsItem* parent = nullptr);
  ~DiagramWidgetState() override;

  // A new configuration from the canvas; marks layout or paint only for what changed.
  void update(DiagramWidget config);
  const DiagramWidget& config() const { return config_; }
  const DiagramModel& diagram() const { return *config_.diagram; }

  void onDragUpdate(QPointF step);
  void onDragEnd();
  QPointF dragOffset() const { return dragOffset_; }

  // The press steps: end an open block edit, select, bring to front.
  void runSelectSteps();
  void onBodySecondaryTap(const PointerDetails& at);
  void onResizeStart(const PointerDetails& at);
  void onResizeUpdate(const DragDetails& drag);

  double borderWidth() const;

  DiagramBody* body() const { return body_; }
  WidthHandle* widthHandle() const { return handle_; }
  TitleBarState* titleBar() const { return titleBar_; }  // the frame's title-bar key
  ElementListWidget* elementList() const { return elementList_; }
  const CaptureKeyPtr& repaintKey() const { return repaintKey_; }
  ProviderScope& scope() const { return scope_; }

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;

 private:
  TitleBar titleBarConfig();
  ElementListConfig listConfig() const;
  void placeOnCanvas();
  void readUiState();

  ProviderScope& scope_;
  DiagramWidget config_;
  double resizeStartWidth_ = 0;
  double resizeStartX_ = 0;
  CaptureKeyPtr repaintKey_;
  QPointF dragOffset_;
  bool selected_ = false;
  bool editingHere_ = false;

  DiagramBody* body_ = nullptr;
  WidthHandle* handle_ = nullptr;
  TitleBarState* titleBar_ = nullptr;
  ElementListWidget* elementList_ = nullptr;
  Subscription uiSubscription_;
};

}  // namespace korvi
