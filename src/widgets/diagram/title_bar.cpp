#include "widgets/diagram/title_bar.h"

#include "models/lookup.h"
#include "providers/canvas_provider.h"
#include "providers/editor_commands.h"
#include "theme/theme_data.h"
#include "toolkit/after_frame.h"
#include "toolkit/icon_font.h"
#include "toolkit/scene_view.h"
#include "toolkit/text.h"
#include "toolkit/transformation.h"
#include "widgets/diagram/diagram_context_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsScene>
#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace korvi {

namespace {

TextStyle titleStyle(QRgb color) { return TextStyle{13, 700, QColor::fromRgba(color), 1.0, {}}; }

// What a one-line title shows as one space. A tab counts too: in one line it
// would open a wide gap.
bool isLineBreak(QChar c) {
  switch (c.unicode()) {
    case '\t':
    case '\n': case '\r': case '\v': case '\f': case 0x0085:
    case QChar::LineSeparator: case QChar::ParagraphSeparator:
      return true;
    default:
      return false;
  }
}

// Whether the theme shown around the canvas is the dark one (the desktop's
// setting already counted in when the mode follows it).
bool darkSchemeShown(const QGraphicsItem* item) {
  const QGraphicsView* view = shownView(item);
  return view && ThemeData::of(view).brightness == Brightness::dark;
}

}  // namespace

QString titleLine(const QString& title) {
  QString line;
  line.reserve(title.size());
  for (qsizetype i = 0; i < title.size(); ++i) {
    if (!isLineBreak(title[i])) {
      line += title[i];
      continue;
    }
    if (title[i] == QLatin1Char('\r') && i + 1 < title.size() && title[i + 1] == QLatin1Char('\n')) ++i;
    line += QLatin1Char(' ');
  }
  return line;
}

TitleEditor::TitleEditor(QGraphicsItem* parent) : TextFieldItem(parent) {
  setTextInteractionFlags(Qt::TextEditorInteraction);
  document()->setDocumentMargin(0);
  QTextOption option = document()->defaultTextOption();
  option.setWrapMode(QTextOption::NoWrap);
  document()->setDefaultTextOption(option);
  // Every way text gets in (typing, pasting, dropping, the field's own menu)
  // ends up here, so that the field holds one line whatever came in.
  QObject::connect(document(), &QTextDocument::contentsChange, document(),
                   [this](int from, int, int added) { joinLines(from, added); });
  // The text control is a child of the item; a caret of no width hides Qt's.
  for (QObject* child : children()) {
    if (child->metaObject()->indexOfProperty("cursorWidth") >= 0 && child->setProperty("cursorWidth", 0))
      ownCaret_ = true;
  }
}

void TitleEditor::restartBlink() {
  caretOn_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0) blink_.start(flash / 2, this);
  update();
}

void TitleEditor::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) return TextFieldItem::timerEvent(event);
  caretOn_ = !caretOn_;
  update();
}

void TitleEditor::focusInEvent(QFocusEvent* event) {
  TextFieldItem::focusInEvent(event);
  restartBlink();
}

QString TitleEditor::text() const {
  // The raw text: the plain-text form would turn no-break spaces into spaces.
  return document()->toRawText();
}

void TitleEditor::joinLines(int from, int length) {
  if (joining_ || length <= 0) return;
  QTextDocument* doc = document();
  const int end = std::min(from + length, doc->characterCount() - 1);
  QTextCursor cursor(doc);
  bool joined = false;
  for (int i = from; i < end; ++i) {
    if (!isLineBreak(doc->characterAt(i))) continue;
    if (!joined) {
      joining_ = true;
      cursor.joinPreviousEditBlock();
      joined = true;
    }
    cursor.setPosition(i);
    cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
    cursor.insertText(QStringLiteral(" "));
  }
  if (!joined) return;
  cursor.endEditBlock();
  joining_ = false;
}

void TitleEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                        QWidget* widget) {
  // A field without border: no dashed frame for the focus.
  QStyleOptionGraphicsItem plain(*option);
  plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  QGraphicsTextItem::paint(painter, &plain, widget);
  if (!ownCaret_ || !caretShown()) return;
  const QTextCursor cursor = textCursor();
  const QTextBlock block = cursor.block();
  const QTextLayout* layout = block.layout();
  if (!layout) return;
  const int at = cursor.position() - block.position();
  const QTextLine line = layout->lineForTextPosition(at);
  if (!line.isValid()) return;
  const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft() + layout->position();
  // Whole device pixels, as Qt's own caret: solid, not blended into the fill.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->fillRect(QRectF(origin.x() + line.cursorToX(at), origin.y() + line.y(), 1, line.height()),
                    defaultTextColor());
  painter->restore();
}

void TitleEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    if (onSubmit) onSubmit();
    return;
  }
  QGraphicsTextItem::keyPressEvent(event);
  restartBlink();
  if (onKeyHandled) onKeyHandled();
}

bool TitleEditor::sceneEvent(QEvent* event) {
  // A single-line field takes no tab characters. The text item hands Tab to
  // its text control before any key handler sees it.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      event->accept();
      return true;
    }
  }
  const bool handled = TextFieldItem::sceneEvent(event);
  // A press moves the caret: it shows at once where it went.
  if (event->type() == QEvent::GraphicsSceneMousePress && hasFocus()) restartBlink();
  return handled;
}

void TitleEditor::focusOutEvent(QFocusEvent* event) {
  QGraphicsTextItem::focusOutEvent(event);
  blink_.stop();
  caretOn_ = false;
  // Switching windows or opening a popup keeps the edit open, as a focus
  // handle inside the window keeps its focus then.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
    return;
  }
  if (onFocusLost) onFocusLost();
}

TitleBarState::TitleBarState(ProviderScope& scope, TitleBar config, QGraphicsItem* parent)
    : GestureItem(parent), scope_(scope), config_(std::move(config)) {
  setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
  setAcceptHoverEvents(true);

  field_ = new QGraphicsRectItem(this);
  field_->setPen(Qt::NoPen);
  field_->setFlag(ItemClipsChildrenToShape);
  field_->setVisible(false);

  const auto selectSteps = [this](const PointerDetails&) {
    scope_.read(editorCommandsProvider).pressDiagram(config_.diagram->id(), releaseFocus(scene()));
  };
  gripGesture_.attach(this);
  gripGesture_.onTap = selectSteps;
  gripGesture_.onDragStart = selectSteps;
  gripGesture_.onDragUpdate = [this](const DragDetails& drag) {
    if (config_.onDragUpdate) config_.onDragUpdate(drag.delta / zoomScale());
  };
  gripGesture_.onDragEnd = [this](const PointerDetails&) {
    if (config_.onDragEnd) config_.onDragEnd();
  };
  gesture_.onTap = [this](const PointerDetails&) { startEdit(); };
  for (GestureRecognizer* gesture : {&gripGesture_, &gesture_}) {
    gesture->onLongPress = [this](const PointerDetails& at) { openMenuFromPointer(at, false); };
    gesture->onSecondaryTap = [this](const PointerDetails& at) { openMenuFromPointer(at, true); };
  }
}

TitleBarState::~TitleBarState() {
  if (!editor_) return;
  // An edit still open now is dropped, not committed.
  editor_->onFocusLost = nullptr;
  editor_->onSubmit = nullptr;
  editor_->onKeyHandled = nullptr;
}

void TitleBarState::update(TitleBar config) {
  const bool titleChanged = config.diagram->title() != config_.diagram->title();
  config_ = std::move(config);
  if (titleChanged) {
    if (editor_ && !isEditing_) editor_->setPlainText(titleLine(QString::fromStdString(config_.diagram->title())));
    markNeedsPaint();
  }
}

// The title as the document holds it: a rename of a moment ago may not have
// reached this bar yet, and an edit opened on the older title would undo it.
std::string TitleBarState::storedTitle() const {
  const DiagramPtr stored = findDiagram(scope_.read(canvasProvider).state()->diagrams(), config_.diagram->id());
  return (stored ? stored : config_.diagram)->title();
}

double TitleBarState::zoomScale() const {
  return config_.transformation ? config_.transformation->scale() : 1.0;
}

QRectF TitleBarState::gripRect() const {
  return QRectF(kInset, 0, kGripSize, kHeight);
}

QSizeF TitleBarState::performLayout(const BoxConstraints& constraints) {
  const QSizeF size = constraints.constrain(QSizeF(constraints.maxWidth, kHeight));
  placeEditor();
  return size;
}

// The field spans the bar inside its insets and takes every press there; a
// title wider than the field scrolls so that the cursor stays in view.
void TitleBarState::placeEditor() {
  const double width = std::max(0.0, size().width() - 2 * kInset);
  field_->setRect(0, 0, width, kHeight);
  field_->setPos(kInset, 0);
  if (!editor_) return;
  editor_->setTextWidth(width);
  editor_->setPos(0, (kHeight - editor_->boundingRect().height()) / 2);
  keepCursorVisible();
}

// The editor is made when the title is first edited: a canvas of many
// diagrams would otherwise hold a text document for every one of them.
TitleEditor* TitleBarState::ensureEditor() {
  if (editor_) return editor_;
  editor_ = new TitleEditor(field_);
  editor_->setVisible(false);
  editor_->onSubmit = [this] { submit(); };
  editor_->onFocusLost = [this] { onFocusChange(false); };
  editor_->onKeyHandled = [this] { keepCursorVisible(); };
  return editor_;
}

void TitleBarState::keepCursorVisible() {
  if (!editor_) return;
  const QTextCursor cursor = editor_->textCursor();
  QTextLayout* layout = cursor.block().layout();
  if (!layout) return;
  const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
  if (!line.isValid()) return;
  const double visible = field_->rect().width();
  const double x = line.cursorToX(cursor.positionInBlock());
  double offset = -editor_->x();
  if (x - offset > visible - 1) offset = x - visible + 1;
  if (x - offset < 0) offset = x;
  editor_->setX(-std::max(0.0, offset));
}

void TitleBarState::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF bar(QPointF(), size());
  const bool dark = isEditing_ && darkSchemeShown(this);
  painter->fillRect(bar, QColor::fromRgba(isEditing_ ? (dark ? kEditingFillDark : kEditingFill) : kFill));
  // The open editor's text follows a theme change too.
  const QColor editingText = QColor::fromRgba(dark ? kEditingTitleColorDark : kTitleColor);
  if (isEditing_ && editor_->defaultTextColor() != editingText)
    editor_->setDefaultTextColor(editingText);
  painter->fillRect(QRectF(0, bar.height() - 1, bar.width(), 1), QColor::fromRgba(kLine));
  if (isEditing_) return;

  IconFont::paint(painter, gripRect(), QStringLiteral("drag_indicator"), kGripSize,
                  QColor::fromRgba(kGripColor));
  const double left = kInset + kGripSize + kGripGap;
  const double available = bar.width() - kInset - left;
  if (available <= 0 || config_.diagram->title().empty()) return;
  const LaidOutText& text = shownTitle(available);
  text.paint(painter, QPointF(left, (bar.height() - text.lineHeight()) / 2));
}

const LaidOutText& TitleBarState::shownTitle(double available) const {
  // Laid out once per title and width, not on every paint of a pan.
  if (!shownTitle_ || shownTitleOf_ != config_.diagram->title() || shownTitleWidth_ != available) {
    const TextStyle style = titleStyle(kTitleColor);
    // Cut as the toolkit lays it out, so the drawn line fits without a clip.
    const QString title = titleLine(QString::fromStdString(config_.diagram->title()));
    shownTitle_.emplace(elidedText(title, style, available), style);
    shownTitleOf_ = config_.diagram->title();
    shownTitleWidth_ = available;
  }
  return *shownTitle_;
}

void TitleBarState::startEdit() {
  submitted_ = false;
  scope_.read(editorCommandsProvider).pressDiagram(config_.diagram->id(), releaseFocus(scene()));

  ensureEditor();
  editor_->setPlainText(titleLine(QString::fromStdString(storedTitle())));
  const bool dark = darkSchemeShown(this);
  editor_->setFont(fontFor(titleStyle(dark ? kEditingTitleColorDark : kTitleColor)));
  editor_->setDefaultTextColor(QColor::fromRgba(dark ? kEditingTitleColorDark : kTitleColor));
  isEditing_ = true;
  editor_->setVisible(true);
  field_->setVisible(true);
  placeEditor();
  setCursor(Qt::ArrowCursor);
  markNeedsPaint();

  QPointer<TitleEditor> editor = editor_;
  AfterFrame::schedule(this, [editor] {
    if (!editor || !editor->isVisible()) return;
    // The keys go to the view's focus item only while the view has the keyboard
    // focus; a closed block edit may have handed it to the main screen meanwhile.
    if (QGraphicsView* view = shownView(editor); view && !view->hasFocus()) view->setFocus(Qt::OtherFocusReason);
    editor->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
    if (editor->onKeyHandled) editor->onKeyHandled();
  }, editor_);
}

void TitleBarState::submit() {
  if (!isEditing_) return;
  submitted_ = true;
  // A title opened with line breaks and left as it was is stored as it was.
  const std::string stored = storedTitle();
  const QString typed = editor_->text();
  const std::string title = typed == titleLine(QString::fromStdString(stored)) ? stored : typed.toStdString();
  isEditing_ = false;
  editor_->setVisible(false);  // the field loses the focus; submitted_ keeps it from committing again
  field_->setVisible(false);
  markNeedsPaint();
  scope_.read(editorCommandsProvider).renameDiagram(config_.diagram->id(), title);
}

void TitleBarState::onFocusChange(bool hasFocus) {
  if (hasFocus || submitted_ || !isEditing_) return;
  submitted_ = true;
  submit();
}

void TitleBarState::openMenuFromPointer(const PointerDetails& at, bool secondary) {
  if (secondary && !scope_.read(editorCommandsProvider).menuMayOpen()) return;
  scope_.read(editorCommandsProvider).selectAndRaise(config_.diagram->id());
  showContextMenu(at.windowPosition);
}

void TitleBarState::showContextMenu(QPointF menuPosition) {
  QGraphicsView* view = shownView(this);
  if (!view) return;
  const std::string diagramId = config_.diagram->id();
  ProviderScope* scope = &scope_;
  // The bar may be gone when an item is chosen; the menu reaches it through a
  // guard on its editor, which goes with it.
  QPointer<TitleEditor> guard = ensureEditor();
  TitleBarState* bar = this;
  DiagramContextMenu menu;
  menu.menuPosition = menuPosition;
  menu.onRename = [guard, bar] {
    if (guard) bar->startEdit();
  };
  menu.onCopy = [guard, bar, scope] {
    if (guard) scope->read(editorCommandsProvider).copyDiagram(bar->config().diagram);
  };
  menu.onDelete = [scope, diagramId] {
    scope->read(editorCommandsProvider).deleteDiagramAndReselect(diagramId);
  };
  menu.show(view);
}

GestureRecognizer* TitleBarState::recognizerForPress(QPointF position) {
  // Presses on the open bar outside the field neither move nor rename.
  if (isEditing_) return nullptr;
  return gripRect().contains(position) ? &gripGesture_ : &gesture_;
}

void TitleBarState::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  if (!isEditing_ && gripRect().contains(event->pos())) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
  LayoutItem::hoverMoveEvent(event);
}

}  // namespace korvi
