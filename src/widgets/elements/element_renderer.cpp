#include "widgets/elements/element_renderer.h"

#include "widgets/elements/alternative_widget.h"
#include "widgets/elements/block_style.h"
#include "widgets/elements/element_editing.h"
#include "widgets/elements/loop_widgets.h"
#include "widgets/elements/text_blocks.h"

namespace korvi {

ElementRendererState::ElementRendererState(ProviderScope& scope, QGraphicsItem* parent)
    : PassThroughLayout(parent), scope_(scope) {
  // The block views decide what is hit; this item only wraps them.
  setNeverHitTarget(true);
  // Everything the block shows lies inside its outline, so a paint (or a hit
  // test) outside it skips the block's whole subtree: a keystroke repaints
  // the edited block, not every item of the diagram.
  setFlag(ItemContainsChildrenInShape);
  editing_ = std::make_unique<ElementEditing>(*this, scope_);
}

ElementRendererState::~ElementRendererState() {
  editing_->dispose();
  // The block view gives the editor back before the editing that owns it goes.
  dropView();
}

void ElementRendererState::setConfig(const ElementRenderer& config) {
  if (config.element == config_.element && config.diagramId == config_.diagramId &&
      config.depth == config_.depth && config.diagramWidth == config_.diagramWidth && view_) {
    return;
  }
  const ElementPtr previous = config_.element;
  config_ = config;
  buildElement(editor_);
  editing_->onElementChanged(previous);
}

QRectF ElementRendererState::boundingRect() const { return outlinedBounds(size()); }
QPainterPath ElementRendererState::shape() const { return boxShape(size()); }

ElementRendererState::ViewKind ElementRendererState::viewKindFor(KorviElementType type,
                                                                 bool withEditor) {
  switch (type) {
    case KorviElementType::instruction: return withEditor ? ViewKind::editor : ViewKind::instruction;
    case KorviElementType::functionCall: return withEditor ? ViewKind::editor : ViewKind::functionCall;
    case KorviElementType::loopWhile: return ViewKind::loopWhile;
    case KorviElementType::loopDoWhile: return ViewKind::loopDoWhile;
    case KorviElementType::alternative: return ViewKind::alternative;
  }
  return ViewKind::instruction;
}

void ElementRendererState::dropView() {
  // The editor goes back to its owner; a block view gives back the one it shows as it goes.
  if (viewKind_ == ViewKind::editor) {
    shownEditor_.show(nullptr);
  } else {
    delete view_;
  }
  view_ = nullptr;
  viewKind_ = ViewKind::none;
}

void ElementRendererState::buildElement(LayoutItem* editor) {
  if (!config_.element) return;
  const ViewKind kind = viewKindFor(config_.element->type(), editor != nullptr);
  if (kind != viewKind_ || (kind == ViewKind::editor && view_ != editor)) {
    dropView();
    viewKind_ = kind;
    switch (kind) {
      case ViewKind::editor:
        shownEditor_.show(editor);
        view_ = editor;
        break;
      case ViewKind::instruction: view_ = new InstructionWidget(this); break;
      case ViewKind::functionCall: view_ = new FunctionCallWidget(this); break;
      case ViewKind::loopWhile: view_ = new LoopWhileWidget(scope_, this); break;
      case ViewKind::loopDoWhile: view_ = new LoopDoWhileWidget(scope_, this); break;
      case ViewKind::alternative: view_ = new AlternativeWidgetState(scope_, this); break;
      case ViewKind::none: break;
    }
    markNeedsLayout();
  }
  editor_ = editor;
  if (viewKind_ != ViewKind::editor && viewKind_ != ViewKind::none) {
    static_cast<BlockView*>(view_)->showBlock(
        {config_.element, config_.diagramId, config_.depth, editor, config_.diagramWidth});
  }
}

void ElementRendererState::performBuild() { editing_->build(); }

void ElementRendererState::mousePressEvent(QGraphicsSceneMouseEvent* event) { editing_->handleMouse(event); }
void ElementRendererState::mouseMoveEvent(QGraphicsSceneMouseEvent* event) { editing_->handleMouse(event); }
void ElementRendererState::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) { editing_->handleMouse(event); }

}  // namespace korvi
