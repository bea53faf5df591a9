#include "widgets/elements/element_editing.h"

#include "models/lookup.h"
#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/editor_commands.h"
#include "providers/ui_state_provider.h"
#include "toolkit/after_frame.h"
#include "toolkit/scene_view.h"
#include "widgets/elements/block_style.h"
#include "widgets/elements/element_context_menu.h"
#include "widgets/elements/element_renderer.h"
#include "widgets/elements/element_text_metrics.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>


namespace korvi {
namespace {

// An instruction's or an alternative's default text: an opening edit selects
// it as a whole.
bool isSelectedWhole(const KorviElement& element) {
  const bool selects =
      element.type() == KorviElementType::instruction || element.type() == KorviElementType::alternative;
  return selects && element.text() == defaultElementText(element.type());
}

}  // namespace

ElementEditing::ElementEditing(ElementRendererState& view, ProviderScope& scope)
    : view_(view), scope_(scope) {
  gestures_.attach(&view_);
  gestures_.onTap = [this](const PointerDetails& at) { onTap(at); };
  gestures_.onLongPress = [this](const PointerDetails& at) {
    if (inputMode_ == InputMode::idle) showContextMenu(at.windowPosition);
  };
  gestures_.onSecondaryTap = [this](const PointerDetails& at) {
    if (inputMode_ != InputMode::idle) return;
    if (!scope_.read(editorCommandsProvider).menuMayOpen()) return;
    showContextMenu(at.windowPosition);
  };
  uiSubscription_ =
      scope_.read(uiStateProvider).listen([this](const UIStatePtr&, const UIStatePtr&) { onUiState(); });
  applyInputMode();
}

ElementEditing::~ElementEditing() {
  dispose();
  discardEditor();
}

void ElementEditing::dispose() {
  uiSubscription_.cancel();
  if (editor_) editor_->detach();
}

// The view shows the editor no more by now (it was built without one, or it
// has dropped its block view).
void ElementEditing::discardEditor() {
  settledWidths_.clear();
  if (!editor_) return;
  editor_->detach();
  editor_.reset();
}

void ElementEditing::handleMouse(QGraphicsSceneMouseEvent* event) { gestures_.handle(event); }

void ElementEditing::onElementChanged(const ElementPtr& previous) {
  const ElementPtr& element = view_.config().element;
  target_->element = element;
  target_->diagramId = view_.config().diagramId;
  if (!element) return;
  if (isEditing_) {
    // The list handed this place another block: the edit ends, and its text goes
    // into the block it was opened on (the views it changes build in this phase).
    if (!isClosing_ && element->id() != editedElementId_) submitText(true);
    return;
  }
  if (!previous || previous->text() != element->text()) {
    controller_.setText(QString::fromStdString(element->text()));
  }
  applyInputMode();
}

void ElementEditing::onUiState() {
  if (!view_.config().element) return;
  if (isEditing_ && !isClosing_) {
    const UIStatePtr& ui = scope_.read(uiStateProvider).state();
    const bool staysOpen = ui->isEditingElement() && ui->focusedElementId() == editedElementId_ &&
                           ui->focusedDiagramId() == editedDiagramId_;
    if (!staysOpen) {
      submitText(false);
      return;
    }
  }
  // A view that is not edited reads only paste mode of the UI state: when that
  // stays, its build would change nothing.
  if (!isEditing_ && !editor_ &&
      inputMode_ == (scope_.read(uiStateProvider).state()->isPasteMode() ? InputMode::pasteMode
                                                                         : InputMode::idle)) {
    return;
  }
  view_.markNeedsBuild();
}

void ElementEditing::build() {
  if (isEditing_) {
    if (!editor_) editor_ = std::make_unique<InlineEditorState>();
    editor_->setConfig({&controller_, focusOnOpen_, selectAllOnOpen_, [this] { submit(); },
                        [this] { cancel(); }, [this](const QString& text) { onTextChanged(text); }});
    view_.buildElement(editor_.get());
  } else {
    view_.buildElement(nullptr);
    discardEditor();
  }
  applyInputMode();
}

void ElementEditing::applyInputMode() {
  const bool pasteMode = scope_.read(uiStateProvider).state()->isPasteMode();
  inputMode_ = isEditing_ ? InputMode::editing : pasteMode ? InputMode::pasteMode : InputMode::idle;
  if (inputMode_ == InputMode::pasteMode) {
    view_.setNeverHitTarget(true);
    return;
  }
  view_.setNeverHitTarget(false);
  // While editing only plain taps are caught (and do nothing), so that they do
  // not reach the frame or the canvas beneath.
  view_.setAcceptedMouseButtons(inputMode_ == InputMode::editing ? Qt::LeftButton
                                                                 : Qt::LeftButton | Qt::RightButton);
}

void ElementEditing::onTap(const PointerDetails& at) {
  if (inputMode_ != InputMode::idle) return;
  const ElementPtr element = view_.config().element;
  if (!element) return;
  scope_.read(editorCommandsProvider).endOtherBlockEdit(element->id(), releaseFocus(view_.scene()));
  startEdit(at.fromMouse());
}

void ElementEditing::startEdit(bool fromMouse) {
  const ElementPtr element = view_.config().element;
  if (!element) return;
  const std::string diagramId = view_.config().diagramId;
  // A new edit gets a new editor.
  if (editor_) {
    view_.buildElement(nullptr);
    discardEditor();
  }
  // The text as the document holds it: a commit of a moment ago may not have
  // reached this view yet, and an edit opened on the older text would undo it.
  const DiagramPtr diagram = findDiagram(scope_.read(canvasProvider).state()->diagrams(), diagramId);
  const ElementPtr stored = diagram ? findElement(diagram->children(), element->id()) : nullptr;
  const KorviElement& current = stored ? *stored : *element;
  widthBeforeEdit_ = scope_.read(editorCommandsProvider).beginBlockEdit(diagramId, element->id());
  controller_.setText(QString::fromStdString(current.text()));
  isEditing_ = true;
  isClosing_ = false;
  focusOnOpen_ = fromMouse;
  selectAllOnOpen_ = isSelectedWhole(current);
  editedElementId_ = element->id();
  editedDiagramId_ = diagramId;
  view_.markNeedsBuild();
}

void ElementEditing::submit() {
  if (!isClosing_) submitText(true);
}

void ElementEditing::submitText(bool endEditing) {
  if (!isEditing_ || isClosing_) return;
  isClosing_ = true;
  widthBeforeEdit_.reset();
  // Written as it is: an unchanged text is still an undo step.
  scope_.read(editorCommandsProvider)
      .commitBlockText(editedDiagramId_, editedElementId_, controller_.text().toStdString(), endEditing);
  isEditing_ = false;
  closeInput();
  view_.markNeedsBuild();
  restoreFocus();
}

void ElementEditing::cancel() {
  if (!isEditing_ || isClosing_) return;
  isClosing_ = true;
  scope_.read(editorCommandsProvider).cancelBlockEdit(editedDiagramId_, std::exchange(widthBeforeEdit_, std::nullopt));
  isEditing_ = false;
  closeInput();
  view_.markNeedsBuild();
  restoreFocus();
}

// The closed editor stays in the scene until the next build. Until then it
// takes no keys or presses, and a tap on the block opens a new edit: else a
// press on it would neither reopen the block nor end another edit.
void ElementEditing::closeInput() {
  if (editor_) editor_->detach();
  applyInputMode();
}

void ElementEditing::restoreFocus() {
  AfterFrame::schedule(&view_, [this] {
    QGraphicsScene* scene = view_.scene();
    QGraphicsView* view = shownView(scene);
    // Leave a focus that something else has taken meanwhile.
    if (!view || scene->focusItem()) return;
    const QWidget* focused = QApplication::focusWidget();
    if (focused && focused != view && !view->isAncestorOf(focused)) return;
    // The nearest enclosing widget that takes the focus: the main screen's,
    // which carries the keyboard shortcuts.
    for (QWidget* widget = view->parentWidget(); widget; widget = widget->parentWidget()) {
      if (widget->focusPolicy() != Qt::NoFocus) {
        widget->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
  }, &guard_);
}

void ElementEditing::onTextChanged(const QString& text) {
  const DiagramPtr diagram = findDiagram(scope_.read(canvasProvider).state()->diagrams(), editedDiagramId_);
  if (!diagram) return;
  const std::string typed = text.toStdString();
  const std::pair<double, double> at{blockTextStyle().textScale, blockDevicePixelRatio(scope_)};
  if (at != settledAt_) {
    settledWidths_.clear();
    settledAt_ = at;
  }
  const TextOverride override{editedElementId_, typed, &settledWidths_};
  const double needed = measureNoWrap(diagram->children(), at.first, at.second, &override);
  // Never narrower while typing; a cancel goes back to the width from before.
  scope_.read(editorCommandsProvider).widenForTypedText(editedDiagramId_, needed);
}

ContextMenuOverlay* ElementEditing::showContextMenu(QPointF windowPosition) {
  scope_.read(editorCommandsProvider).selectAndRaise(view_.config().diagramId);
  QGraphicsView* view = shownView(view_.scene());
  if (!view) return nullptr;

  ProviderScope* scope = &scope_;
  const std::shared_ptr<Target> target = target_;
  ElementContextMenu menu;
  menu.globalPosition = windowPosition;
  menu.onCopy = [scope, target] {
    scope->read(editorCommandsProvider).copyBlock(target->element, target->diagramId);
  };
  menu.onCut = [scope, target] {
    scope->read(editorCommandsProvider).cutBlock(target->element, target->diagramId);
  };
  if (scope_.read(clipboardProvider).state()->hasElement()) {
    menu.onPaste = [scope] { scope->read(editorCommandsProvider).enterPasteMode(); };
  }
  menu.onDelete = [scope, target] {
    if (target->element) {
      scope->read(editorCommandsProvider).deleteBlock(target->diagramId, target->element->id());
    }
  };
  return menu.show(view);
}

}  // namespace korvi
