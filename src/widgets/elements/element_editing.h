#pragma once

// Editing a block's text in place, and the block's pointer input: the part of
// an element view's state that its block views do not need. A tap opens the
// inline editor in the block's place; Enter or a focus loss commits the text,
// Escape cancels; while the user types the diagram widens so that no line of
// any of its blocks wraps. A long press or a secondary click opens the block
// menu. One block at a time is edited: the view commits its edit as soon as the
// UI state moves the editing elsewhere.

#include "models/korvi_element.h"
#include "state/state_notifier.h"
#include "toolkit/gesture_recognizer.h"
#include "widgets/elements/element_text_metrics.h"
#include "widgets/elements/inline_editor.h"

#include <QObject>
#include <QPointF>

#include <memory>
#include <optional>
#include <string>

class QGraphicsSceneMouseEvent;

namespace korvi {

class ElementRendererState;
class ProviderScope;
class ContextMenuOverlay;

class ElementEditing {
 public:
  // What the view's pointer input does.
  enum class InputMode { idle, editing, pasteMode };

  ElementEditing(ElementRendererState& view, ProviderScope& scope);
  ~ElementEditing();
  ElementEditing(const ElementEditing&) = delete;
  ElementEditing& operator=(const ElementEditing&) = delete;

  // From the view: it was handed a block (`previous` is the one it showed).
  void onElementChanged(const ElementPtr& previous);
  // From the view: it goes away. An open edit is left as it is: nothing is
  // committed and the UI state's editing flag stays.
  void dispose();
  // From the view's mouse handlers.
  void handleMouse(QGraphicsSceneMouseEvent* event);

  bool isEditing() const { return isEditing_; }
  bool focusOnOpen() const { return focusOnOpen_; }
  bool selectAllOnOpen() const { return selectAllOnOpen_; }
  TextController& controller() { return controller_; }
  const std::optional<double>& widthBeforeEdit() const { return widthBeforeEdit_; }
  InputMode inputMode() const { return inputMode_; }
  InlineEditorState* editor() const { return editor_.get(); }

  // The editor's Enter and Escape; later calls change nothing.
  void submit();
  void cancel();
  // The view's build: the block view, with the editor while one is open.
  void build();

 private:
  // The tests' way in, for a tap of a pointer kind they cannot send.
  friend class ElementEditingProbe;

  // The block and diagram the menu's items act on, as they are when an item is
  // chosen; the menu keeps them after the view is gone.
  struct Target {
    ElementPtr element;
    std::string diagramId;
  };

  void onTap(const PointerDetails& at);
  void startEdit(bool fromMouse);
  void submitText(bool endEditing);
  void restoreFocus();
  void onTextChanged(const QString& text);
  ContextMenuOverlay* showContextMenu(QPointF windowPosition);
  void onUiState();
  void applyInputMode();
  void discardEditor();
  void closeInput();

  ElementRendererState& view_;
  ProviderScope& scope_;
  bool isEditing_ = false;
  bool isClosing_ = false;
  bool focusOnOpen_ = false;
  bool selectAllOnOpen_ = false;
  TextController controller_;
  std::optional<double> widthBeforeEdit_;
  // The block the open edit writes to, whatever block the view is handed meanwhile.
  std::string editedElementId_;
  std::string editedDiagramId_;
  std::unique_ptr<InlineEditorState> editor_;
  // Widths of the diagram's other blocks while one is typed in, and the text
  // scale and pixel ratio they were measured at.
  SettledWidths settledWidths_;
  std::pair<double, double> settledAt_{0, 0};
  InputMode inputMode_ = InputMode::idle;
  GestureRecognizer gestures_;
  std::shared_ptr<Target> target_ = std::make_shared<Target>();
  QObject guard_;  // after-frame work of this view goes with it
  Subscription uiSubscription_;
};

}  // namespace korvi
