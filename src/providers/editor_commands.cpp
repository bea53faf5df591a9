/*
 * Bundles the user's editing commands over three notifiers: the canvas holds the document, the UI
 * notifier holds selection, focus, editing, paste-mode and palette-drag flags, and the clipboard
 * holds the copied slot. Each command reads the current states, calls the canvas operation, then
 * adjusts the UI so selection and modes follow the result, such as selecting a new diagram or a
 * neighbour of a deleted one. Commands given a releaseFocus callback call it before the editing
 * flag is cleared, so the view of the block being edited can commit its text. The provider builds
 * one from the canvas, UI and clipboard notifiers of the same scope.
 */
#include "providers/editor_commands.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "models/lookup.h"
#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/ui_state_provider.h"

namespace korvi {

EditorCommands::EditorCommands(CanvasNotifier& canvas, UIStateNotifier& ui,
                               ClipboardNotifier& clipboard)
    : canvas_(canvas), ui_(ui), clipboard_(clipboard) {}

// --- blocks ------------------------------------------------------------------------

bool EditorCommands::dropPaletteBlock(const InsertPosition& position, KorviElementType type) {
  // The new block gets its type's default text; the palette drag ends only when the add succeeds,
  // so a refused drop leaves the drag flag set.
  const ElementPtr element = KorviElement::create(std::string(defaultElementText(type)), type);
  if (!canvas_.addElement(position, element, kMaxElements)) return false;
  ui_.endSidebarDrag();
  return true;
}

bool EditorCommands::pasteBlock(const InsertPosition& position) {
  const ClipboardStatePtr clipboard = clipboard_.state();
  if (!clipboard || !clipboard->hasElement()) return false;
  // Checked before anything is inserted, so a refused paste changes nothing.
  if (pasteLandsInCutBlock(*canvas_.state(), *clipboard, position)) return false;
  // A fresh deep copy is inserted each time, so a copied block can be pasted repeatedly with new
  // ids.
  const ElementPtr copy = clipboard->copiedElements()->front()->deepCopy();
  if (!canvas_.addElement(position, copy, kMaxElements)) return false;
  // A cut's source is deleted after the insert, as a separate undo step, and the clipboard is
  // emptied, so a cut pastes once.
  if (clipboard->isCut() && clipboard->sourceDiagramId()) {
    if (const auto& ids = clipboard->cutElementIds()) {
      for (const std::string& id : *ids) canvas_.deleteElement(*clipboard->sourceDiagramId(), id);
    }
    clipboard_.clear();
  }
  ui_.exitPasteMode();
  return true;
}

bool EditorCommands::pasteLandsInCutBlock(const CanvasState& canvas,
                                          const ClipboardState& clipboard,
                                          const InsertPosition& position) {
  // A paste can only land inside a cut block when the clipboard holds a cut, the target names a
  // parent, and both lie in the same diagram; a root insert never lands inside one.
  if (!clipboard.isCut() || !clipboard.sourceDiagramId() || !clipboard.cutElementIds() ||
      !position.parentId || *clipboard.sourceDiagramId() != position.diagramId) {
    return false;
  }
  const DiagramPtr diagram = findDiagram(canvas.diagrams(), position.diagramId);
  if (!diagram) return false;
  for (const std::string& cutId : *clipboard.cutElementIds()) {
    const ElementPtr cut = findElement(diagram->children(), cutId);
    if (!cut) continue;
    if (cutId == *position.parentId) return true;
    // True when the target parent is found through findElement in any of the cut block's three
    // child lists: children, true branch and false branch.
    for (const ElementList* inner : {&cut->children(), &cut->trueBranch(), &cut->falseBranch()}) {
      if (findElement(*inner, *position.parentId)) return true;
    }
  }
  return false;
}

void EditorCommands::copyBlock(const ElementPtr& element, const std::string& diagramId) {
  // A null block is ignored.
  if (element) clipboard_.copy(element, diagramId);
}

void EditorCommands::cutBlock(const ElementPtr& element, const std::string& diagramId) {
  if (element) clipboard_.cut(element, diagramId);
}

void EditorCommands::deleteBlock(const std::string& diagramId, const std::string& elementId) {
  canvas_.deleteElement(diagramId, elementId);
}

void EditorCommands::enterPasteMode() { ui_.enterPasteMode(); }

// --- shortcuts and the toolbar ---------------------------------------------------------

void EditorCommands::copyFocusedBlock() {
  const UIStatePtr ui = ui_.state();
  // Copies only when both focus ids are set and the diagram and block are found.
  if (!ui->focusedElementId() || !ui->focusedDiagramId()) return;
  const DiagramPtr diagram = findDiagram(canvas_.state()->diagrams(), *ui->focusedDiagramId());
  if (!diagram) return;
  if (const ElementPtr element = findElement(diagram->children(), *ui->focusedElementId())) {
    clipboard_.copy(element, *ui->focusedDiagramId());
  }
}

void EditorCommands::togglePasteModeIfBlockCopied() {
  // Without a copied block the toggle does nothing, so this shortcut never enters paste mode with
  // nothing to paste.
  if (clipboard_.state()->hasElement()) togglePasteMode();
}

void EditorCommands::togglePasteMode() {
  if (ui_.state()->isPasteMode()) {
    ui_.exitPasteMode();
  } else {
    ui_.enterPasteMode();
  }
}

void EditorCommands::leavePasteMode() {
  if (ui_.state()->isPasteMode()) ui_.exitPasteMode();
}

void EditorCommands::openDocument(CanvasStatePtr document) {
  if (!document) return;
  // Loading is an undo step; afterwards the first diagram is selected, or the selection is cleared
  // for an empty document.
  canvas_.loadState(document);
  if (!document->diagrams()->empty()) {
    ui_.selectDiagram(document->diagrams()->front()->id());
  } else {
    ui_.clearSelection();
  }
}

void EditorCommands::undo() { canvas_.undo(); }
void EditorCommands::redo() { canvas_.redo(); }

// --- editing a block in place ----------------------------------------------------------

bool EditorCommands::endOtherBlockEdit(const std::string& elementId,
                                       const std::function<void()>& releaseFocus) {
  // Returns false when nothing is being edited or the focused block is the one asked about; true
  // only when another block's edit was ended.
  if (!ui_.state()->isEditingElement() || ui_.state()->focusedElementId() == elementId) {
    return false;
  }
  // The other block's view commits its edit when it loses the focus or hears the
  // flag go off.
  if (releaseFocus) releaseFocus();
  ui_.endEditingElement();
  return true;
}

std::optional<double> EditorCommands::beginBlockEdit(const std::string& diagramId,
                                                     const std::string& elementId) {
  const DiagramPtr diagram = findDiagram(canvas_.state()->diagrams(), diagramId);
  // The width is taken before editing begins so cancelBlockEdit can restore it; an unknown diagram
  // gives no width.
  const std::optional<double> widthBefore =
      diagram ? std::optional<double>(diagram->width()) : std::nullopt;
  ui_.selectDiagram(diagramId);
  ui_.setFocusedElement(elementId, diagramId);
  ui_.startEditingElement();
  canvas_.bringToFrontOnSelect(diagramId);
  return widthBefore;
}

void EditorCommands::commitBlockText(const std::string& diagramId, const std::string& elementId,
                                     const std::string& text, bool endEditing) {
  // The editing flag goes off before the text is written when endEditing is set.
  if (endEditing) ui_.endEditingElement();
  canvas_.updateElementText(diagramId, elementId, text);
}

void EditorCommands::cancelBlockEdit(const std::string& diagramId,
                                     std::optional<double> widthBefore) {
  ui_.endEditingElement();
  // setDiagramWidth clamps to [150, 2000] and saves no history.
  if (widthBefore) canvas_.setDiagramWidth(diagramId, *widthBefore);
}

void EditorCommands::widenForTypedText(const std::string& diagramId, double needed) {
  const DiagramPtr diagram = findDiagram(canvas_.state()->diagrams(), diagramId);
  // Only widens: a needed width at or below the current one changes nothing.
  if (diagram && needed > diagram->width()) canvas_.setDiagramWidth(diagramId, needed);
}

// Menus stay closed while a block is being edited.
bool EditorCommands::menuMayOpen() const { return !ui_.state()->isEditingElement(); }

// --- diagrams ----------------------------------------------------------------------------

void EditorCommands::endOpenEdit(const std::function<void()>& releaseFocus) {
  if (!ui_.state()->isEditingElement()) return;
  if (releaseFocus) releaseFocus();
  ui_.endEditingElement();
}

void EditorCommands::selectAndRaise(const std::string& diagramId) {
  ui_.selectDiagram(diagramId);
  canvas_.bringToFrontOnSelect(diagramId);
}

void EditorCommands::pressDiagram(const std::string& diagramId,
                                  const std::function<void()>& releaseFocus) {
  endOpenEdit(releaseFocus);
  selectAndRaise(diagramId);
}

void EditorCommands::deleteDiagramAndReselect(const std::string& diagramId) {
  const auto& before = *canvas_.state()->diagrams();
  const auto found = std::find_if(before.begin(), before.end(),
                                  [&](const DiagramPtr& d) { return d->id() == diagramId; });
  // An unknown id counts as index 0.
  const long index = found == before.end() ? 0 : static_cast<long>(found - before.begin());

  canvas_.deleteDiagram(diagramId);

  const auto& after = *canvas_.state()->diagrams();
  if (after.empty()) {
    ui_.clearSelection();
    return;
  }
  const long last = static_cast<long>(after.size()) - 1;
  // Selects the diagram before the deleted one: deleting index 2 of four selects the new index 1,
  // and deleting index 0 clamps -1 up to 0.
  ui_.selectDiagram(after[static_cast<std::size_t>(std::clamp(index - 1, 0L, last))]->id());
}

void EditorCommands::copyDiagram(DiagramPtr diagram) {
  if (diagram) clipboard_.copyDiagram(std::move(diagram));
}

void EditorCommands::renameDiagram(const std::string& diagramId, const std::string& title) {
  canvas_.renameDiagram(diagramId, title);
}

void EditorCommands::moveDiagram(const std::string& diagramId, Point position) {
  canvas_.moveDiagram(diagramId, position);
}

void EditorCommands::resizeDiagram(const std::string& diagramId, double width) {
  canvas_.resizeDiagram(diagramId, width);
}

void EditorCommands::setAlternativeSplit(const std::string& diagramId,
                                         const std::string& elementId, double trueWidth) {
  canvas_.setAlternativeSplit(diagramId, elementId, trueWidth);
}

// --- the canvas ----------------------------------------------------------------------------

void EditorCommands::tapCanvas(const std::function<void()>& releaseFocus) {
  // Paste mode is read before the open edit ends; a tap in paste mode only leaves paste mode, and
  // otherwise the selection is cleared only when no diagrams remain.
  const bool wasPasteMode = ui_.state()->isPasteMode();
  endOpenEdit(releaseFocus);
  if (wasPasteMode) {
    ui_.exitPasteMode();
  } else if (canvas_.state()->diagrams()->empty()) {
    ui_.clearSelection();
  }
}

void EditorCommands::newDiagram(Point at) {
  // Selection changes only when the add succeeds.
  if (const auto id = canvas_.addDiagram(at, kMaxDiagrams)) ui_.selectDiagram(*id);
}

void EditorCommands::pasteDiagram(Point at) {
  const ClipboardStatePtr clipboard = clipboard_.state();
  if (!clipboard->hasDiagram()) return;
  canvas_.pasteDiagrams(*clipboard->copiedDiagrams(), at);
  const auto& diagrams = *canvas_.state()->diagrams();
  // Selects the last diagram, which is the last pasted one when the paste went through; when
  // pasteDiagrams refuses, the last existing diagram is selected.
  if (!diagrams.empty()) ui_.selectDiagram(diagrams.back()->id());
}

void EditorCommands::deleteAllDiagrams() {
  canvas_.deleteAllDiagrams();
  // The selection is cleared even when the canvas was already empty.
  ui_.clearSelection();
}

void EditorCommands::selectFirstIfNoneSelected() {
  const auto& diagrams = *canvas_.state()->diagrams();
  if (!diagrams.empty() && !ui_.state()->selectedDiagramId()) {
    ui_.selectDiagram(diagrams.front()->id());
  }
}

// Gives an id to select only when the document has diagrams and the current selection is missing
// from it: none when the selection is still present, otherwise the first diagram.
std::optional<std::string> EditorCommands::diagramToReselect(const CanvasState& document) const {
  const auto& diagrams = *document.diagrams();
  if (diagrams.empty()) return std::nullopt;
  const auto& selected = ui_.state()->selectedDiagramId();
  if (selected && findDiagram(document.diagrams(), *selected)) return std::nullopt;
  return diagrams.front()->id();
}

void EditorCommands::selectDiagram(const std::string& diagramId) { ui_.selectDiagram(diagramId); }

// --- the palette drag --------------------------------------------------------------------------

void EditorCommands::startPaletteDrag() { ui_.startSidebarDrag(); }

void EditorCommands::finishPaletteDrag() { ui_.endSidebarDrag(); }

void EditorCommands::endPaletteDragIfRunning() {
  // Ends the drag only when one is running.
  if (ui_.state()->isDraggingFromSidebar()) ui_.endSidebarDrag();
}

// The commands borrow the three notifiers of the scope they are read from.
const Provider<EditorCommands> editorCommandsProvider([](ProviderScope& scope) {
  return std::make_unique<EditorCommands>(scope.read(canvasProvider), scope.read(uiStateProvider),
                                          scope.read(clipboardProvider));
});

}  // namespace korvi
