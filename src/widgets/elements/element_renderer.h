#pragma once

// The view of one block: it shows the block view for the block's kind. While
// the block's text is edited in place, the editor item stands in the text slot
// of that view (or, for an instruction and a function call, in place of the
// whole block).

#include "models/korvi_element.h"
#include "toolkit/pass_through_layout.h"
#include "widgets/elements/block_view.h"

#include <memory>
#include <string>

namespace korvi {

class ProviderScope;
class ElementEditing;

struct ElementRenderer {
  ElementPtr element;
  std::string diagramId;
  int depth = 0;  // depth of the list that holds the block
  double diagramWidth = 0;  // the diagram's width (top-level blocks only)
};

class ElementRendererState : public PassThroughLayout {
 public:
  explicit ElementRendererState(ProviderScope& scope, QGraphicsItem* parent = nullptr);
  ~ElementRendererState() override;

  // Hands the view a new block for the same place.
  void setConfig(const ElementRenderer& config);
  const ElementRenderer& config() const { return config_; }

  // Shows the block view for the block's kind, with `editor` (or none) in its
  // text slot. The editor stays owned by its maker; views only show it.
  void buildElement(LayoutItem* editor = nullptr);
  LayoutItem* blockView() const { return view_; }
  LayoutItem* editor() const { return editor_; }
  // Editing the block's text in place, and the view's pointer input.
  ElementEditing& editing() const { return *editing_; }

  // The block view's outline, which reaches half a border beyond the box; hits
  // stay inside the box.
  QRectF boundingRect() const override;
  QPainterPath shape() const override;

 protected:
  LayoutItem* layoutChild() const override { return view_; }
  void performBuild() override;
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  enum class ViewKind { none, editor, instruction, functionCall, loopWhile, loopDoWhile, alternative };
  static ViewKind viewKindFor(KorviElementType type, bool withEditor);
  void dropView();

  ProviderScope& scope_;
  ElementRenderer config_;
  LayoutItem* editor_ = nullptr;
  ViewKind viewKind_ = ViewKind::none;
  LayoutItem* view_ = nullptr;
  EditorSlot shownEditor_{this};  // the editor as the whole view (instruction, call)
  std::unique_ptr<ElementEditing> editing_;
};

}  // namespace korvi
