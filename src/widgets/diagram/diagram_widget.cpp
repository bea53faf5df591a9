/*
 * Builds and lays out one diagram's frame on the canvas. The frame creates the body, title bar,
 * element list and width handle, registers a repaint key with the render registry, and follows
 * selection and editing through the UI state provider. Layout runs top down: the frame sizes the
 * body to the diagram's width, the content stacks the title bar over the list, the border is then
 * stretched to the content's size, and the handle sits to the right. Title-bar drags move the
 * frame by a local offset, and one move command is sent when the drag ends; handle drags send a
 * resize command on every update.
 */
#include "widgets/diagram/diagram_widget.h"

#include "providers/editor_commands.h"
#include "providers/ui_state_provider.h"
#include "services/export_flag.h"
#include "toolkit/scene_view.h"
#include "toolkit/transformation.h"
#include "widgets/elements/element_list_widget.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace korvi {

namespace {

// Keeps the diagram blue and replaces only its alpha, so blue(0.1) is that blue at 10 % opacity.
QColor blue(double alpha = 1.0) {
  QColor color = QColor::fromRgba(kDiagramBlue);
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

}  // namespace

// --- body content -----------------------------------------------------------

DiagramBodyContent::DiagramBodyContent(DiagramWidgetState& frame, QGraphicsItem* parent)
    : GestureItem(parent), frame_(frame) {
  // Clipping to shape() keeps the title bar and the blocks inside the rounded outline.
  setFlag(ItemClipsChildrenToShape);
  // The right button is accepted so that a secondary tap reaches the recogniser and can open the
  // diagram menu.
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
  gesture_.onTap = [this](const PointerDetails&) { frame_.runSelectSteps(); };
  gesture_.onSecondaryTap = [this](const PointerDetails& at) { frame_.onBodySecondaryTap(at); };
}

QPainterPath DiagramBodyContent::shape() const {
  QPainterPath path;
  // Hit testing and clipping both use this rounded path, so a press in a cut-off corner misses the
  // body.
  path.addRoundedRect(boundingRect(), kCornerRadius, kCornerRadius);
  return path;
}

void DiagramBodyContent::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Only the fill is painted here; the outline comes from DiagramBorder, which sits above the
  // content.
  painter->fillPath(shape(), QColor::fromRgba(kBackground));
  painter->restore();
}

QSizeF DiagramBodyContent::performLayout(const BoxConstraints& constraints) {
  const double width = constraints.maxWidth;
  TitleBarState* bar = frame_.titleBar();
  // The title bar gets a fixed height and the list is placed right below it, so the list decides
  // the body's height: a list 200 high gives 200 + TitleBarState::kHeight.
  bar->layout(BoxConstraints::tightFor(width, TitleBarState::kHeight));
  bar->setPos(0, 0);
  const QSizeF list = frame_.elementList()->layout(BoxConstraints::tightForWidth(width));
  frame_.elementList()->setPos(0, TitleBarState::kHeight);
  return QSizeF(width, TitleBarState::kHeight + list.height());
}


// --- border -----------------------------------------------------------------

DiagramBorder::DiagramBorder(DiagramWidgetState& frame, QGraphicsItem* parent)
    : LayoutItem(parent), frame_(frame) {
  // The border is never a hit target, so presses pass through it to the content beneath.
  setNeverHitTarget(true);
  setZValue(1);  // over the content
}

QSizeF DiagramBorder::performLayout(const BoxConstraints& constraints) {
  return QSizeF(constraints.maxWidth, constraints.maxHeight);
}

void DiagramBorder::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const double width = frame_.borderWidth();
  // The stroke lies wholly inside the body: its outer edge is the rounded outline.
  const QRectF outline = boundingRect().adjusted(width / 2, width / 2, -width / 2, -width / 2);
  const double radius = DiagramBodyContent::kCornerRadius - width / 2;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(blue(), width));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(outline, radius, radius);
  painter->restore();
}

// --- body -------------------------------------------------------------------

DiagramBody::DiagramBody(DiagramWidgetState& frame, QGraphicsItem* parent)
    : LayoutItem(parent),
      content_(new DiagramBodyContent(frame, this)),
      border_(new DiagramBorder(frame, this)) {
  setNeverHitTarget(true);
}

QSizeF DiagramBody::performLayout(const BoxConstraints& constraints) {
  // The content is laid out first, so the border can be given exactly the size the content chose.
  const QSizeF size = content_->layout(constraints);
  border_->layout(BoxConstraints::tight(size));
  return size;
}

// --- width handle -----------------------------------------------------------

WidthHandle::WidthHandle(DiagramWidgetState& frame, QGraphicsItem* parent)
    : GestureItem(parent), frame_(frame) {
  setCursor(Qt::SizeHorCursor);
  setAcceptedMouseButtons(Qt::LeftButton);
  gesture_.onTap = [this](const PointerDetails&) { frame_.runSelectSteps(); };
  // Drag start records the starting width and pointer x; each update recomputes the width from the
  // total distance moved, not from the last step.
  gesture_.onDragStart = [this](const PointerDetails& at) { frame_.onResizeStart(at); };
  gesture_.onDragUpdate = [this](const DragDetails& drag) { frame_.onResizeUpdate(drag); };
  gesture_.onDragEnd = [](const PointerDetails&) {};  // the last update stands
}

QSizeF WidthHandle::performLayout(const BoxConstraints& constraints) {
  return QSizeF(constraints.maxWidth, constraints.maxHeight);
}

void WidthHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QPointF centre = boundingRect().center();
  // The pill is centred in whatever size the frame gave the handle: the full body height normally,
  // or just the pill height while editing.
  const QRectF pill(centre.x() - kPillWidth / 2, centre.y() - kPillHeight / 2, kPillWidth,
                    kPillHeight);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(blue(0.35), 1.5));
  painter->setBrush(blue(0.1));
  painter->drawRoundedRect(pill, 10, 10);
  // The two grip lines, 4 px apart.
  constexpr double kLineWidth = 2, kLineHeight = 28, kGap = 4;
  painter->setPen(Qt::NoPen);
  painter->setBrush(blue(0.55));
  // Two 2 px lines are drawn, one on each side of the centre: the left spans centre − 4 to centre
  // − 2, the right spans centre + 2 to centre + 4.
  for (double x : {centre.x() - kGap / 2 - kLineWidth, centre.x() + kGap / 2}) {
    painter->drawRoundedRect(QRectF(x, centre.y() - kLineHeight / 2, kLineWidth, kLineHeight), 1, 1);
  }
  painter->restore();
}


// --- frame ------------------------------------------------------------------

DiagramWidgetState::DiagramWidgetState(ProviderScope& scope, DiagramWidget config,
                                       QGraphicsItem* parent)
    : LayoutItem(parent), scope_(scope), config_(std::move(config)) {
  setNeverHitTarget(true);
  // The key is registered by diagram id; it is attached to the body once the body is built, so a
  // capture reaches the body but never the handle.
  repaintKey_ = DiagramRenderRegistry::instance().registerDiagram(config_.diagram->id());

  body_ = new DiagramBody(*this, this);
  titleBar_ = new TitleBarState(scope_, titleBarConfig(), body_->content());
  elementList_ = new ElementListWidget(scope_, body_->content());
  elementList_->setConfig(listConfig());
  handle_ = new WidthHandle(*this, this);
  repaintKey_->attach(body_);

  // The UI state is read once before subscribing, so the flags are correct for the first layout
  // and paint.
  readUiState();
  uiSubscription_ = scope_.read(uiStateProvider).listen([this](const auto&, const auto&) {
    const bool wasSelected = selected_;
    const bool wasEditingHere = editingHere_;
    readUiState();
    // An open title edit ends when another edit opens (a block anywhere, or another
    // diagram's title, which selects that diagram). Its field may not have taken the
    // focus yet, and then it would take it from the other edit after the frame.
    if (titleBar_->isEditing() && (!selected_ || scope_.read(uiStateProvider).state()->isEditingElement()))
      titleBar_->submit();
    // The handle's size and position depend on editingHere_, so a change there needs a layout; a
    // selection change only alters the border width, so only the border is repainted.
    if (wasEditingHere != editingHere_) markNeedsLayout();
    if (wasSelected != selected_) body_->border()->markNeedsPaint();
  });
  placeOnCanvas();
}

DiagramWidgetState::~DiagramWidgetState() {
  // The key is detached first so it no longer refers to the body that is being destroyed.
  repaintKey_->detach();
  // Only the entry that is still ours: a new frame of the same id may hold it by
  // now. A canvas that keeps the key for an unbuilt frame drops it itself.
  if (DiagramRenderRegistry::instance().get(config_.diagram->id()) == repaintKey_ &&
      !repaintKey_->hasHolder()) {
    DiagramRenderRegistry::instance().unregisterDiagram(config_.diagram->id());
  }
}

ElementListConfig DiagramWidgetState::listConfig() const {
  ElementListConfig list{config_.diagram->children(), config_.diagram->id()};
  list.diagramWidth = config_.diagram->width();
  return list;
}

TitleBar DiagramWidgetState::titleBarConfig() {
  return TitleBar{config_.diagram, config_.transformation,
                  [this](QPointF step) { onDragUpdate(step); }, [this] { onDragEnd(); }};
}

void DiagramWidgetState::readUiState() {
  const auto& ui = *scope_.read(uiStateProvider).state();
  const std::string& id = config_.diagram->id();
  selected_ = ui.selectedDiagramId() == id;
  // True only when an element edit is open and its focused diagram is this one.
  editingHere_ = ui.isEditingElement() && ui.focusedDiagramId() == id;
}

void DiagramWidgetState::update(DiagramWidget config) {
  // The old pointer is kept so it can be compared with the new one after config_ is replaced.
  const DiagramPtr previous = config_.diagram;
  config_ = std::move(config);
  // The frame is placed again even when the diagram is unchanged; the early return below only
  // skips the updates to the children.
  placeOnCanvas();
  if (previous == config_.diagram) return;
  titleBar_->update(titleBarConfig());
  // The list is given a new configuration only when one of its inputs, the children or the width,
  // has changed.
  if (previous->children() != config_.diagram->children() || previous->width() != config_.diagram->width()) {
    elementList_->setConfig(listConfig());
  }
  if (previous->width() != config_.diagram->width()) markNeedsLayout();
}

void DiagramWidgetState::placeOnCanvas() {
  const Point position = config_.diagram->position();
  // The frame sits at the model position plus the pending drag offset: at (100, 50) with an offset
  // of (20, −10) it is drawn at (120, 40).
  setPos(QPointF(position.x, position.y) + dragOffset_);
}

// Read as the border paints. A capture raises and lowers the export flag within
// one call and paints the frame itself, so the screen never shows the flag
// raised and needs no repaint for it.
double DiagramWidgetState::borderWidth() const {
  // A selected frame gets 3.0 and any other frame 1.5; while the export flag is raised every frame
  // uses 1.5, so a capture shows no selection.
  return selected_ && !exportingNotifier().value() ? DiagramBorder::kSelectedWidth
                                                   : DiagramBorder::kNormalWidth;
}

void DiagramWidgetState::onDragUpdate(QPointF step) {
  // Drag steps add up locally; the model is not touched until the drag ends.
  dragOffset_ += step;
  placeOnCanvas();
}

void DiagramWidgetState::onDragEnd() {
  // The offset is reset to zero before the move command is sent, so the next placement from the
  // updated position does not add it a second time.
  const QPointF offset = std::exchange(dragOffset_, QPointF());
  const Point position = config_.diagram->position();
  scope_.read(editorCommandsProvider)
      .moveDiagram(config_.diagram->id(), Point{position.x + offset.x(), position.y + offset.y()});
}

void DiagramWidgetState::runSelectSteps() {
  scope_.read(editorCommandsProvider).pressDiagram(config_.diagram->id(), releaseFocus(scene()));
}

void DiagramWidgetState::onBodySecondaryTap(const PointerDetails& at) {
  // When menus may not open this returns early; otherwise it selects and raises the diagram before
  // the title bar's menu opens at the pointer.
  if (!scope_.read(editorCommandsProvider).menuMayOpen()) return;
  scope_.read(editorCommandsProvider).selectAndRaise(config_.diagram->id());
  if (titleBar_) titleBar_->showContextMenu(at.windowPosition);
}

void DiagramWidgetState::onResizeStart(const PointerDetails& at) {
  // A resize starts with the same press steps as a tap, so the diagram being resized is selected
  // and in front.
  runSelectSteps();
  resizeStartWidth_ = config_.diagram->width();
  resizeStartX_ = at.windowPosition.x();
}

void DiagramWidgetState::onResizeUpdate(const DragDetails& drag) {
  const double scale = config_.transformation ? config_.transformation->scale() : 1.0;
  // Window pixels are divided by the canvas scale to get canvas units: at scale 2, a drag of 40 px
  // to the right from width 300 asks for 320. With no transformation the scale is 1.
  const double width = resizeStartWidth_ + (drag.windowPosition.x() - resizeStartX_) / scale;
  scope_.read(editorCommandsProvider).resizeDiagram(config_.diagram->id(), width);
}

QSizeF DiagramWidgetState::performLayout(const BoxConstraints&) {
  // The width comes from the model; the constraints are ignored.
  const double width = config_.diagram->width();
  const QSizeF body = body_->layout(BoxConstraints::tightForWidth(width));
  body_->setPos(0, 0);
  // While an element edit is open here, the handle shrinks to the pill and is centred vertically:
  // for a body 300 high it sits at y = (300 − 52) / 2 = 124.
  if (editingHere_) {
    handle_->layout(BoxConstraints::tightFor(WidthHandle::kStripWidth, WidthHandle::kPillHeight));
    handle_->setPos(width, (body.height() - WidthHandle::kPillHeight) / 2);
  } else {
    handle_->layout(BoxConstraints::tightFor(WidthHandle::kStripWidth, body.height()));
    handle_->setPos(width, 0);
  }
  // The reported size includes the handle strip, so a diagram 300 wide reports a width of 348.
  return QSizeF(width + WidthHandle::kStripWidth, body.height());
}

}  // namespace korvi
