/*
 * Implements an in-scene multi-line editor whose text lives in a controller's QTextDocument. The
 * controller writes that document with its writing flag set, and the field shows and edits the
 * same document. The field's contentsChanged signal reaches onTextChanged, which passes typed
 * edits on to the controller and the onChanged callback but skips the controller's own writes. Key
 * bindings, focus loss and presses outside the field (caught by an application-wide event filter)
 * end in closeWith or onFocusChange, and closed_ makes either callback run at most once. The box
 * clips the field to a viewport and scrolls it so the caret's line stays visible.
 */
#include "widgets/elements/inline_editor.h"

#include "toolkit/after_frame.h"
#include "toolkit/scene_view.h"
#include "toolkit/text.h"
#include "widgets/elements/block_style.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace korvi {
namespace {

enum class KeyBinding { none, cancel, submit, lineBreak };

// Exactly the listed modifiers: a combination of two passes to the field.
KeyBinding bindingFor(const QKeyEvent& event) {
  // Only these four modifiers are compared, so Enter on the numeric keypad, which carries the
  // keypad modifier, still counts as a plain Enter.
  const Qt::KeyboardModifiers held =
      event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  // Escape with any modifier gives none, and the key goes to the field.
  if (event.key() == Qt::Key_Escape) return held == Qt::NoModifier ? KeyBinding::cancel : KeyBinding::none;
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return KeyBinding::none;
  if (held == Qt::NoModifier) return KeyBinding::submit;
  // Two modifiers together, such as Ctrl+Shift, match none of the three and fall through to none.
  if (held == Qt::ShiftModifier || held == Qt::AltModifier || held == Qt::ControlModifier) {
    return KeyBinding::lineBreak;
  }
  return KeyBinding::none;
}

TextStyle editorTextStyle() { return blockTextStyle(); }

QString plainTextOf(const QTextDocument& document) {
  // Raw text keeps block and line separators as separator characters. Mapping both to '\n' makes
  // the result compare equal to the plain strings the controller is given.
  QString text = document.toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
  }
  return text;
}

// A block lays its text out as one paragraph, in the direction its first
// strong character gives, and left-aligned. The field does the same, so that
// the text does not move when the edit ends.
void matchBlockDirection(QTextDocument& document) {
  QTextOption option = document.defaultTextOption();
  // Left-to-right unless the first strong character is right-to-left, so an empty text is
  // left-to-right.
  const Qt::LayoutDirection direction = plainTextOf(document).isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignAbsolute;
  // Skips rewriting the option when both direction and alignment already match.
  if (option.textDirection() == direction && option.alignment() == alignment) return;
  option.setTextDirection(direction);
  option.setAlignment(alignment);
  document.setDefaultTextOption(option);
}

// Replaces the text, keeping the line height of the block text.
void writeKeepingStyle(QTextDocument& document, const QString& text) {
  const QString current = plainTextOf(document);
  // Equal text on a non-empty document returns early. An empty document with empty text still goes
  // on, so that the fixed line height and direction reach its single block.
  if (current == text && !document.isEmpty()) return;
  // Replace only what differs, so that the field's own undo keeps working.
  int prefix = 0;
  const int common = static_cast<int>(std::min(current.size(), text.size()));
  while (prefix < common && current[prefix] == text[prefix]) ++prefix;
  int suffix = 0;
  // Bounding the suffix by common - prefix keeps it from overlapping the prefix. For "aa" to
  // "aaa", prefix is 2 and suffix 0, so one "a" is inserted at 2.
  while (suffix < common - prefix &&
         current[current.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
    ++suffix;
  }
  QTextCursor cursor(&document);
  cursor.setPosition(prefix);
  // Plain-text indices match document positions because each separator counts as one character in
  // both.
  cursor.setPosition(static_cast<int>(current.size()) - suffix, QTextCursor::KeepAnchor);
  cursor.insertText(text.mid(prefix, text.size() - prefix - suffix));
  // Lines as tall as the block text's, so that the editor measures like the block.
  QTextCursor all(&document);
  all.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setLineHeight(lineMetricsFor(editorTextStyle()).height(), QTextBlockFormat::FixedHeight);
  // Merged over the whole document, so blocks the insertion just created get the fixed height too.
  all.mergeBlockFormat(format);
  matchBlockDirection(document);
}

// The part of the box inside its border; the text is clipped to it.
class FieldViewport : public QGraphicsItem {
 public:
  explicit FieldViewport(QGraphicsItem* parent) : QGraphicsItem(parent) {
    // Because the shape follows the bounding rect, children are clipped to rect_, and the item
    // itself paints nothing.
    setFlags(ItemClipsChildrenToShape | ItemHasNoContents);
  }
  void setRect(const QRectF& rect) {
    if (rect == rect_) return;
    // Must come before the bounding rect changes so the scene can update its index.
    prepareGeometryChange();
    rect_ = rect;
  }
  QRectF boundingRect() const override { return rect_; }
  void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

 private:
  QRectF rect_;
};

// Fill, border and padding around the text field. A box given less height
// than its text needs (the alternative's header slot) keeps the text inside
// it and scrolls so that the caret's line stays in view.
class InlineEditorBox : public LayoutItem {
 public:
  // The field is attached later with setField. That must happen before any layout or width query,
  // because both read field_.
  explicit InlineEditorBox(QGraphicsItem* parent) : LayoutItem(parent), viewport_(new FieldViewport(this)) {}
  QGraphicsItem* viewport() const { return viewport_; }
  void setField(InlineTextField* field) { field_ = field; }

  // The border is the block boxes' blue line, centred on the outline.
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    paintBlockBox(painter, size(), InlineEditorState::kFill);
  }

  void keepCaretVisible() { keepCaretVisible(size().height()); }

 protected:
  static constexpr double kSides = 2 * (kBorderHalf + kTextPadX);
  static constexpr double kTopBottom = 2 * (kBorderHalf + kTextPadY);

  void keepCaretVisible(double boxHeight) {
    // Example: visible 20, text height 60, caret line at top 40 and height 15. 55 - 0 exceeds 20,
    // so scroll becomes 35. 40 is not above 35. The clamp to [0,40] keeps 35, and the field moves
    // up by 35.
    const double visible = boxHeight - kTopBottom;
    const double textHeight = field_->document()->size().height();
    double scroll = scroll_;
    const QTextCursor cursor = field_->textCursor();
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    // A block with no layout yields an invalid line; then the scroll only gets clamped.
    const QTextLine line = layout ? layout->lineForTextPosition(cursor.positionInBlock()) : QTextLine();
    if (line.isValid()) {
      // The block's top in document coordinates plus the line's offset inside the block.
      const double top = field_->document()->documentLayout()->blockBoundingRect(block).top() + line.y();
      if (top + line.height() - scroll > visible) scroll = top + line.height() - visible;
      if (top < scroll) scroll = top;
    }
    // The upper bound is 0 whenever the text fits, so a short text is never scrolled.
    scroll_ = std::clamp(scroll, 0.0, std::max(0.0, textHeight - visible));
    field_->setPos(kTextPadX, kTextPadY - scroll_);
  }

  QSizeF performLayout(const BoxConstraints& constraints) override {
    const double width = constraints.hasBoundedWidth()
                             ? constraints.maxWidth
                             : constraints.constrainWidth(maxIntrinsicWidth(kInfinity));
    // The text width is set before the document height is read, so the height reflects wrapping at
    // this width.
    field_->setTextWidth(std::max(0.0, width - kSides));
    const double height = constraints.constrainHeight(
        std::max(kBlockMinHeight, field_->document()->size().height() + kTopBottom));
    viewport_->setPos(kBorderHalf, kBorderHalf);
    viewport_->setRect(QRectF(0, 0, std::max(0.0, width - 2 * kBorderHalf), std::max(0.0, height - 2 * kBorderHalf)));
    // Passes the height just computed rather than the item's current size.
    keepCaretVisible(height);
    return {width, height};
  }
  double computeMaxIntrinsicWidth(double) const override {
    const QString text = field_->plainText();
    // An empty field is measured as one space, so it keeps the width of a space.
    return measureTextWidth(text.isEmpty() ? QStringLiteral(" ") : text, editorTextStyle()) + kSides;
  }
  double computeMinIntrinsicWidth(double height) const override { return computeMaxIntrinsicWidth(height); }

 private:
  FieldViewport* viewport_;
  InlineTextField* field_ = nullptr;
  double scroll_ = 0;
};

}  // namespace

// --- controller --------------------------------------------------------------

TextController::TextController(const QString& text) : document_(new QTextDocument(this)) {
  // An empty text leaves the new document untouched.
  if (!text.isEmpty()) writeKeepingStyle(*document_, text);
}

QString TextController::text() const { return plainTextOf(*document_); }

void TextController::setValue(const QString& text, TextSelection selection) {
  // Compared through text(), so differences between separator characters alone do not count as new
  // text.
  const bool newText = text != this->text();
  if (!newText && selection == selection_) return;
  if (newText) {
    // While this flag is set, onTextChanged, reached through contentsChanged, knows the edit is
    // not the user's. The rollback restores the flag when the scope ends.
    const QScopedValueRollback<bool> writing(writing_, true);
    writeKeepingStyle(*document_, text);
  }
  selection_ = selection;
  // Emitted for a new text, a new selection or both, after the writing flag is restored.
  emit changed();
}

// --- intrinsic height ----------------------------------------------------------

RenderInlineEditorIntrinsicHeight::RenderInlineEditorIntrinsicHeight(QGraphicsItem* parent)
    : PassThroughLayout(parent) {
  setNeverHitTarget(true);
}

void RenderInlineEditorIntrinsicHeight::setConfig(const InlineEditorIntrinsicHeight& config) {
  // Compares the document pointer, not its contents. Edits inside the same document do not pass
  // here, so onTextChanged marks the layout itself.
  if (config.text == text_ && config.textScale == textScale_) return;
  text_ = config.text;
  textScale_ = config.textScale;
  markNeedsLayout();
}

void RenderInlineEditorIntrinsicHeight::setTextDirection(Qt::LayoutDirection direction) {
  if (direction == direction_) return;
  direction_ = direction;
  markNeedsLayout();
}

void RenderInlineEditorIntrinsicHeight::setChild(LayoutItem* child) {
  child_ = child;
  markNeedsLayout();
}

double RenderInlineEditorIntrinsicHeight::naturalHeight(double width) const {
  // Width minus the padding on both sides, never negative. An infinite width stays infinite and is
  // laid out without wrapping.
  const double wrap = std::max(width - 2 * kTextPadX, 0.0);
  TextStyle style = editorTextStyle();
  style.textScale = textScale_;
  // The block text is laid out left to right whatever the surroundings say.
  const QString text = text_ ? plainTextOf(*text_) : QString();
  // An empty text is measured as one space, so it still takes one line's height.
  const LaidOutText laidOut(text.isEmpty() ? QStringLiteral(" ") : text, style,
                            std::isfinite(wrap) ? std::optional<double>(wrap) : std::nullopt);
  return std::max(laidOut.height() + 2 * kTextPadY, kBlockMinHeight);
}

// --- text field ----------------------------------------------------------------

InlineTextField::InlineTextField(InlineEditorState& editor, QGraphicsItem* parent)
    : TextFieldItem(parent), editor_(editor) {
  setDefaultTextColor(Qt::black);
  setTextInteractionFlags(Qt::TextEditorInteraction);
  // Starts on an empty document of its own, before any controller is set.
  showDocument(nullptr);
  // A press anywhere outside the field takes its focus (and so commits).
  qApp->installEventFilter(this);
}

InlineTextField::~InlineTextField() = default;

// The field starts on the document as on a new one of its own: the text comes
// in again as the first steps of its undo history.
void InlineTextField::showDocument(QTextDocument* doc) {
  QObject::disconnect(documentConnection_);
  // The text is read before the document is cleared, because it is written back afterwards.
  const QString text = doc ? plainTextOf(*doc) : QString();
  if (!doc) doc = new QTextDocument(this);
  setDocument(doc);
  // Turning undo off drops the stack. The clear then leaves no step, and the two writes below
  // become the first steps of the new history.
  doc->setUndoRedoEnabled(false);  // drops the steps
  doc->clear();
  doc->setUndoRedoEnabled(true);
  // A text width of -1 means no wrapping until the box layout sets a width.
  doc->setTextWidth(-1);
  doc->setDocumentMargin(0);
  doc->setUseDesignMetrics(true);
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc->setDefaultTextOption(option);
  setFont(fontFor(editorTextStyle()));
  // The empty write gives the cleared block the fixed line height and direction before the real
  // text goes in. Neither write reaches onTextChanged, because the old connection was cut at the
  // top and the new one is made after them.
  writeKeepingStyle(*doc, QString());
  writeKeepingStyle(*doc, text);
  documentConnection_ =
      QObject::connect(doc, &QTextDocument::contentsChanged, this, [this] { editor_.onTextChanged(); });
}

QString InlineTextField::plainText() const { return plainTextOf(*document()); }

void InlineTextField::setPlainTextKeepingStyle(const QString& text) { writeKeepingStyle(*document(), text); }

TextSelection InlineTextField::selection() const {
  const QTextCursor cursor = textCursor();
  return {cursor.anchor(), cursor.position()};
}

void InlineTextField::setSelection(TextSelection selection) {
  // A base of -1 means no selection, and the cursor is left as it is.
  if (selection.base < 0) return;
  const int length = static_cast<int>(plainText().size());
  QTextCursor cursor(document());
  cursor.setPosition(std::clamp(selection.base, 0, length));
  // An extent of -1 collapses the selection onto base. Both ends are clamped to the text length.
  cursor.setPosition(std::clamp(selection.extent < 0 ? selection.base : selection.extent, 0, length),
                     QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

bool InlineTextField::sceneEvent(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const KeyBinding binding = bindingFor(*key);
    if (binding != KeyBinding::none) {
      // Accepting the ShortcutOverride keeps shortcuts from taking Enter and Escape. The action
      // runs only on KeyPress, so each press acts once.
      event->accept();
      if (event->type() == QEvent::KeyPress) {
        // The close may take the editor out of the scene; nothing here is used after it.
        InlineEditorState& editor = editor_;
        switch (binding) {
          case KeyBinding::cancel: editor.closeWith(editor.config().onCancel); break;
          case KeyBinding::submit: editor.closeWith(editor.config().onSubmit); break;
          case KeyBinding::lineBreak: editor.insertLineBreak(); break;
          case KeyBinding::none: break;
        }
      }
      return true;
    }
  }
  // After the text item handles a key, input-method or mouse event the caret may have moved, so
  // the scroll is brought up to date.
  const bool handled = QGraphicsTextItem::sceneEvent(event);
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
      editor_.keepCaretVisible();
      break;
    default:
      break;
  }
  return handled;
}

void InlineTextField::focusInEvent(QFocusEvent* event) {
  QGraphicsTextItem::focusInEvent(event);
  editor_.onFocusChange(true);
}

void InlineTextField::focusOutEvent(QFocusEvent* event) {
  QGraphicsTextItem::focusOutEvent(event);
  // The field's own context menu and a switch to another window keep the edit.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
  // Losing focus for any other reason submits through onFocusChange.
  editor_.onFocusChange(false);
}

bool InlineTextField::pressIsInside(QObject* watched, const QEvent* event) const {
  auto* viewport = qobject_cast<QWidget*>(watched);
  auto* view = viewport ? qobject_cast<QGraphicsView*>(viewport->parentWidget()) : nullptr;
  // Only a press on the viewport of a view that shows this scene can count as inside. Anything
  // else returns false, and the filter then clears the focus.
  if (!view || view->viewport() != viewport || view->scene() != scene()) return false;
  const QPointF inViewport = static_cast<const QMouseEvent*>(event)->position();
  // The viewport position goes to the scene through the inverted viewport transform, then into
  // item coordinates for contains().
  const QPointF scenePos = view->viewportTransform().inverted().map(inViewport);
  return contains(mapFromScene(scenePos));
}

bool InlineTextField::eventFilter(QObject* watched, QEvent* event) {
  // Acts only on presses and double-clicks on widgets, and only while the field has focus.
  if ((event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) ||
      !watched->isWidgetType() || !hasFocus()) {
    return false;
  }
  const QGraphicsView* view = shownView(scene());
  // Presses in other top-level windows are ignored.
  if (!view || static_cast<QWidget*>(watched)->window() != view->window()) return false;
  // Clearing the focus leads to focusOutEvent and so to onFocusChange(false), which commits.
  if (!pressIsInside(watched, event)) clearFocus();
  // Always false, so the press still reaches the widget it was meant for.
  return false;
}

// --- editor ----------------------------------------------------------------------

InlineEditorState::InlineEditorState(QGraphicsItem* parent) : RenderInlineEditorIntrinsicHeight(parent) {
  auto* box = new InlineEditorBox(this);
  box_ = box;
  field_ = new InlineTextField(*this, box->viewport());
  // The box learns of the field before setChild marks the layout, because its layout and width
  // queries read the field.
  box->setField(field_);
  setChild(box_);
  setTextDirection(QGuiApplication::layoutDirection());
}

InlineEditorState::~InlineEditorState() {
  // Cut first, so controller changes no longer reach this editor while it is torn down.
  QObject::disconnect(controllerConnection_);
  // The field goes first, while the editor it reports to is still whole.
  delete field_;
  field_ = nullptr;
}

void InlineEditorState::setConfig(InlineEditor config) {
  // The pointers are compared. Keeping the same controller keeps the document and selection; only
  // the flags and callbacks are replaced.
  const bool newController = config.controller != config_.controller;
  config_ = std::move(config);
  if (newController) {
    QObject::disconnect(controllerConnection_);
    // With no controller, the field gets a fresh empty document of its own.
    field_->showDocument(config_.controller ? config_.controller->document() : nullptr);
    // The intrinsic height now reads the document the field shows.
    RenderInlineEditorIntrinsicHeight::setConfig({field_->document(), editorTextStyle().textScale});
    if (config_.controller) {
      controllerConnection_ = QObject::connect(config_.controller, &TextController::changed, field_,
                                               [this] { onControllerChanged(); });
      field_->setSelection(config_.controller->selection());
    }
    box_->markNeedsLayout();
  }
  // Only the first configuration opens. Outside a scene, itemChange opens once the item enters
  // one.
  if (!configured_) {
    configured_ = true;
    if (scene()) open();
  }
}

QVariant InlineEditorState::itemChange(GraphicsItemChange change, const QVariant& value) {
  // Every scene change after configuration calls open, but openScheduled_ is never reset, so the
  // opening runs at most once per editor.
  if (change == ItemSceneHasChanged && configured_ && scene()) open();
  return RenderInlineEditorIntrinsicHeight::itemChange(change, value);
}

void InlineEditorState::open() {
  if (openScheduled_) return;
  openScheduled_ = true;
  AfterFrame::schedule(this, [this] {
    // By the time it runs, the item may have left the scene or the controller may be gone; then
    // nothing happens.
    if (!scene() || !config_.controller) return;
    if (config_.focusOnOpen) {
      // The view gets focus first, so the field's focus becomes the active keyboard focus.
      if (QGraphicsView* view = shownView(scene()); view && !view->hasFocus()) {
        view->setFocus(Qt::OtherFocusReason);
      }
      field_->setFocus(Qt::OtherFocusReason);
    }
    const int length = static_cast<int>(config_.controller->text().size());
    // Set through the controller, whose changed signal passes the selection on to the field. For a
    // text of length 5 this is {0,5} when selecting all, otherwise {5,5}.
    config_.controller->setSelection(config_.selectAllOnOpen ? TextSelection{0, length}
                                                             : TextSelection{length, length});
  }, field_);
}

void InlineEditorState::closeWith(std::function<void()> callback) {
  if (closed_) return;
  // Set before the callback runs, so a callback that makes the field lose focus does not also
  // submit through onFocusChange.
  closed_ = true;
  if (callback) callback();
}

void InlineEditorState::detach() {
  closed_ = true;
  config_.onSubmit = nullptr;
  config_.onCancel = nullptr;
  config_.onChanged = nullptr;
  // With no interaction, no focusability and no mouse buttons, presses fall to the items beneath.
  field_->setTextInteractionFlags(Qt::NoTextInteraction);
  field_->setFlag(QGraphicsItem::ItemIsFocusable, false);
  field_->setAcceptedMouseButtons(Qt::NoButton);
  if (field_->hasFocus()) field_->clearFocus();
}

// box_ is always the InlineEditorBox made in the constructor.
void InlineEditorState::keepCaretVisible() { static_cast<InlineEditorBox*>(box_)->keepCaretVisible(); }

// The text is already in the field (it shares the controller's document); a
// selection set on the controller is passed on.
void InlineEditorState::onControllerChanged() {
  // The field's own selection coming back.
  if (config_.controller->selection() == field_->selection()) return;
  field_->setSelection(config_.controller->selection());
  // Relayout of the box runs keepCaretVisible for the new caret.
  box_->markNeedsLayout();
}

void InlineEditorState::onTextChanged() {
  if (!config_.controller) return;
  // Checked again on every change, so the direction follows the text's first strong character as
  // it is typed.
  matchBlockDirection(*field_->document());
  // Marks both this item, whose intrinsic height follows the text, and the box.
  markNeedsLayout();
  box_->markNeedsLayout();
  // The controller's own writes stop here; its caller handles the selection and the notification.
  if (config_.controller->isWriting()) return;
  // Typed into the field.
  config_.controller->setSelection(field_->selection());
  // The local copy stays valid even if the callback reconfigures or detaches the editor.
  if (auto onChanged = config_.onChanged) onChanged(field_->plainText());
}

void InlineEditorState::insertLineBreak() {
  if (!config_.controller) return;
  TextController& controller = *config_.controller;
  const QString text = field_->plainText();
  const int base = field_->selection().base;
  // A base of -1 becomes 0. Example: text "ab" and base 1 give "a\nb" and a caret at {2,2}.
  const int p = std::clamp(base < 0 ? 0 : base, 0, static_cast<int>(text.size()));
  const QString next = text.left(p) + QLatin1Char('\n') + text.mid(p);
  // This write happens with the controller's writing flag set, so onTextChanged stops early, and
  // onChanged is called here instead.
  controller.setValue(next, {p + 1, p + 1});
  if (auto onChanged = config_.onChanged) onChanged(next);
}

void InlineEditorState::onFocusChange(bool hasFocus) {
  // Gaining focus does nothing, and so does a loss after closing or outside a scene.
  if (hasFocus || closed_ || !scene()) return;
  closed_ = true;
  if (auto onSubmit = config_.onSubmit) onSubmit();
}

}  // namespace korvi
