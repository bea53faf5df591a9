#pragma once

// The editor that stands in a block's place while its text is edited: a
// multi-line text field inside the scene (so it zooms with the canvas), in a
// light-blue bordered box. Escape cancels, Enter commits, Shift/Alt/Ctrl+Enter
// insert a line break; losing the keyboard focus commits. It closes once.
//
// Item tree:
//   InlineEditorState     the item a block view hosts; as a
//                         RenderInlineEditorIntrinsicHeight it answers the
//                         intrinsic heights from the text
//     InlineEditorBox     fill, border and padding
//       FieldViewport     clips the text to the inside of the border
//         InlineTextField a text item, takes its keys first

#include "theme/block_palette.h"
#include "toolkit/layout_item.h"
#include "toolkit/pass_through_layout.h"
#include "toolkit/text_field_item.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTextDocument;

namespace korvi {

// A selection in UTF-16 offsets; -1 means none.
struct TextSelection {
  int base = -1;
  int extent = -1;
  bool operator==(const TextSelection&) const = default;
};

// Text and selection of an editor. Owned by the element view, so that the text
// outlives the editor; the editor only borrows it. The text is held once, in
// the controller's document, which the editor's field shows and edits.
class TextController : public QObject {
  Q_OBJECT
 public:
  explicit TextController(const QString& text = {});

  // The text with every paragraph or line separator as '\n'.
  QString text() const;
  TextSelection selection() const { return selection_; }
  // A new text drops the selection.
  void setText(const QString& text) { setValue(text, {}); }
  void setSelection(TextSelection selection) { setValue(text(), selection); }
  void setValue(const QString& text, TextSelection selection);

  QTextDocument* document() const { return document_; }
  // While the controller writes its document; the field's own edits come at other times.
  bool isWriting() const { return writing_; }

 signals:
  // The text or the selection was set here.
  void changed();

 private:
  QTextDocument* const document_;
  TextSelection selection_;
  bool writing_ = false;
};

struct InlineEditor {
  TextController* controller = nullptr;
  bool focusOnOpen = false;
  bool selectAllOnOpen = false;
  std::function<void()> onSubmit = {};
  std::function<void()> onCancel = {};
  std::function<void(const QString&)> onChanged = {};
};

// Passes layout, painting and hit testing to its one child, but answers the
// intrinsic heights with the height the text needs, so that layouts asking for
// them make room while the user types.
struct InlineEditorIntrinsicHeight {
  // Read when asked (none: empty); who changes it marks the layout.
  const QTextDocument* text = nullptr;
  double textScale = 1.0;
};

class RenderInlineEditorIntrinsicHeight : public PassThroughLayout {
 public:
  explicit RenderInlineEditorIntrinsicHeight(QGraphicsItem* parent = nullptr);

  void setConfig(const InlineEditorIntrinsicHeight& config);
  void setTextDirection(Qt::LayoutDirection direction);
  void setChild(LayoutItem* child);

  // max(height of the text wrapped at width − 16, + 10, 30).
  double naturalHeight(double width) const;

 protected:
  LayoutItem* layoutChild() const override { return child_; }
  double computeMinIntrinsicHeight(double width) const override { return naturalHeight(width); }
  double computeMaxIntrinsicHeight(double width) const override { return naturalHeight(width); }

 private:
  const QTextDocument* text_ = nullptr;
  double textScale_ = 1.0;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;
  LayoutItem* child_ = nullptr;
};

class InlineEditorState;

// The text field: no decoration of its own, block text style, wraps at its
// width. Its key bindings come before its own key handling.
class InlineTextField : public TextFieldItem {
 public:
  explicit InlineTextField(InlineEditorState& editor, QGraphicsItem* parent);
  ~InlineTextField() override;

  // Shows and edits `document` (a controller's), or a new empty one of its own.
  void showDocument(QTextDocument* document);
  // The text with every paragraph or line separator as '\n'.
  QString plainText() const;
  // Replaces the text, keeping the line height of the block text.
  void setPlainTextKeepingStyle(const QString& text);
  TextSelection selection() const;
  void setSelection(TextSelection selection);

 protected:
  bool sceneEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool pressIsInside(QObject* watched, const QEvent* event) const;
  InlineEditorState& editor_;
  QMetaObject::Connection documentConnection_;
};

class InlineEditorState : public RenderInlineEditorIntrinsicHeight {
 public:
  static constexpr QRgb kFill = kEditorFill;

  explicit InlineEditorState(QGraphicsItem* parent = nullptr);
  ~InlineEditorState() override;

  // The first configuration opens the editor; later ones are rebuilds.
  void setConfig(InlineEditor config);
  const InlineEditor& config() const { return config_; }

  // Calls `callback` only for the first close of this editor.
  void closeWith(std::function<void()> callback);
  bool isClosed() const { return closed_; }
  // Closes without a callback, forgets every callback and takes no more
  // input (the element view has ended the edit itself). The item may stay in
  // the scene until the next build; presses then go to the block beneath.
  void detach();

  // A line break at the selection's base; the selection is not replaced.
  void insertLineBreak();

  InlineTextField* textField() const { return field_; }

  // From the text field: its document changed, by the user or by the controller.
  void onTextChanged();
  void keepCaretVisible();
  void onFocusChange(bool hasFocus);

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

 private:
  void open();
  void onControllerChanged();

  InlineEditor config_;
  bool configured_ = false;
  bool closed_ = false;
  bool openScheduled_ = false;
  LayoutItem* box_ = nullptr;
  InlineTextField* field_ = nullptr;
  QMetaObject::Connection controllerConnection_;
};

}  // namespace korvi
