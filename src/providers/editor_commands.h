#pragma once

#include <functional>
#include <optional>
#include <string>

#include "models/canvas_state.h"
#include "models/insert_position.h"
#include "models/korvi_element.h"
#include "state/provider.h"

namespace korvi {

class CanvasNotifier;
class ClipboardNotifier;
class ClipboardState;
class UIStateNotifier;

// What the user does, one method per action: each runs the holders' operations in
// the order the editor takes them, with their undo steps and publishes, and reads the
// holders' current states itself. The views only gather the arguments (and do what is
// theirs alone, such as taking the keyboard focus: `releaseFocus` is called at the
// point where that happens). Nothing here is an undo step of its own.
class EditorCommands {
 public:
  EditorCommands(CanvasNotifier& canvas, UIStateNotifier& ui, ClipboardNotifier& clipboard);

  // --- blocks --------------------------------------------------------------------
  // A palette drop on a drop zone: a new block of the kind with its default text; it
  // ends the palette drag. False when the document holds the most blocks it may.
  bool dropPaletteBlock(const InsertPosition& position, KorviElementType type);
  // A tap on a drop zone in paste mode: a fresh copy of the clipboard's block goes
  // in, then a cut block is deleted from its diagram (a second undo step) and the
  // clipboard emptied, and paste mode ends. False, and nothing changes, without a
  // block on the clipboard, at the block limit, or when the place lies inside the
  // cut block itself.
  bool pasteBlock(const InsertPosition& position);
  // Whether pasting the clipboard's cut block at `position` would put the copy inside
  // the cut block, which the paste then deletes together with the copy.
  static bool pasteLandsInCutBlock(const CanvasState& canvas, const ClipboardState& clipboard,
                                   const InsertPosition& position);

  // The block menu.
  void copyBlock(const ElementPtr& element, const std::string& diagramId);
  void cutBlock(const ElementPtr& element, const std::string& diagramId);
  void deleteBlock(const std::string& diagramId, const std::string& elementId);
  void enterPasteMode();

  // --- shortcuts and the toolbar ---------------------------------------------------
  // Ctrl+C: copies the block last opened for editing, if it is still in its diagram.
  void copyFocusedBlock();
  // Ctrl+V: toggles paste mode, only while the clipboard holds a block.
  void togglePasteModeIfBlockCopied();
  // The toolbar's paste button (shown only while the clipboard holds a block).
  void togglePasteMode();
  // Escape: ends paste mode; nothing when it is off.
  void leavePasteMode();
  // An opened document replaces the current one (an undo step); its first diagram is
  // selected, or none when it has none.
  void openDocument(CanvasStatePtr document);
  void undo();
  void redo();

  // --- editing a block in place ------------------------------------------------------
  // A tap on a block while another block is edited: the other edit ends. True when
  // it did.
  bool endOtherBlockEdit(const std::string& elementId, const std::function<void()>& releaseFocus);
  // Opens the block for editing: selects and raises its diagram, focuses the block and
  // sets the editing flag. The diagram's width before the edit, for a cancel.
  std::optional<double> beginBlockEdit(const std::string& diagramId, const std::string& elementId);
  // Writes the typed text (an undo step also when it is unchanged), ending the editing
  // flag first when `endEditing`.
  void commitBlockText(const std::string& diagramId, const std::string& elementId,
                       const std::string& text, bool endEditing);
  // Ends the edit without writing; the diagram goes back to its width from before.
  void cancelBlockEdit(const std::string& diagramId, std::optional<double> widthBefore);
  // While typing the diagram grows to `needed`, never narrower.
  void widenForTypedText(const std::string& diagramId, double needed);
  // A secondary tap opens no menu (block, diagram or canvas) while a block is edited.
  bool menuMayOpen() const;

  // --- diagrams --------------------------------------------------------------------
  // Ends an open block edit: `releaseFocus` (which makes the open editor commit its
  // typed text), then the editing flag goes off. Nothing while no block is edited.
  void endOpenEdit(const std::function<void()>& releaseFocus);
  void selectAndRaise(const std::string& diagramId);
  // A press on a diagram's frame, grip or title: endOpenEdit, then selectAndRaise.
  void pressDiagram(const std::string& diagramId, const std::function<void()>& releaseFocus);
  // The diagram menu's delete: the diagram that preceded it is selected (the first
  // when it was first), none when no diagram is left.
  void deleteDiagramAndReselect(const std::string& diagramId);
  void copyDiagram(DiagramPtr diagram);
  void renameDiagram(const std::string& diagramId, const std::string& title);
  void moveDiagram(const std::string& diagramId, Point position);
  void resizeDiagram(const std::string& diagramId, double width);
  void setAlternativeSplit(const std::string& diagramId, const std::string& elementId,
                           double trueWidth);

  // --- the canvas --------------------------------------------------------------------
  // A tap on the empty canvas: ends an open edit, then leaves paste mode if it was on
  // before the tap, or else clears the selection when there is no diagram.
  void tapCanvas(const std::function<void()>& releaseFocus);
  // The canvas menu. A new diagram, or a paste of the clipboard's diagram, is selected.
  void newDiagram(Point at);
  void pasteDiagram(Point at);
  void deleteAllDiagrams();
  // The first diagram when one exists and none is selected.
  void selectFirstIfNoneSelected();
  // The first diagram of `document` when it has diagrams but not the selected one;
  // the canvas selects it after the next frame.
  std::optional<std::string> diagramToReselect(const CanvasState& document) const;
  void selectDiagram(const std::string& diagramId);

  // --- the palette drag ------------------------------------------------------------------
  void startPaletteDrag();
  // The palette's own end of every drag (a repeat after a drop changes nothing).
  void finishPaletteDrag();
  // A pointer release the canvas receives: ends a palette drag that still runs.
  void endPaletteDragIfRunning();

 private:
  CanvasNotifier& canvas_;
  UIStateNotifier& ui_;
  ClipboardNotifier& clipboard_;
};

extern const Provider<EditorCommands> editorCommandsProvider;

}  // namespace korvi
