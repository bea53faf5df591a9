#pragma once

// The 28 px bar at the top of a diagram's body: grip, title, in-place rename
// and the diagram menu.

#include "models/diagram_model.h"
#include "theme/block_palette.h"
#include "toolkit/text.h"
#include "toolkit/text_field_item.h"
#include "widgets/diagram/gesture_item.h"

#include <QGraphicsRectItem>
#include <QPointer>

#include <QBasicTimer>

#include <functional>
#include <optional>
#include <string>

namespace korvi {

class ProviderScope;
class Transformation;
class TitleBarState;

// What the frame hands the bar on every rebuild.
struct TitleBar {
  DiagramPtr diagram;
  Transformation* transformation = nullptr;
  std::function<void(QPointF step)> onDragUpdate;  // canvas units
  std::function<void()> onDragEnd;
};

// A title as one line: every line break (a CR LF pair counts as one) becomes
// a space. The bar paints and edits titles so; the stored title stays as it is.
QString titleLine(const QString& title);

// The single-line title field (the bar's controller and focus handle in one).
// Line breaks that reach it (pasted or dropped text) become spaces; Tab inserts
// nothing.
class TitleEditor : public TextFieldItem {
 public:
  explicit TitleEditor(QGraphicsItem* parent);
  // The field's text, exactly as it stands.
  QString text() const;
  std::function<void()> onSubmit;      // Enter
  std::function<void()> onFocusLost;
  std::function<void()> onKeyHandled;  // after any other key: the cursor may have moved

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
  // Whether the caret shows now (it blinks while the field has the focus).
  bool caretShown() const { return caretOn_ && hasFocus(); }

 protected:
  bool sceneEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void joinLines(int from, int length);
  // Shows the caret and starts its blinking anew (after input, on focus).
  void restartBlink();
  bool joining_ = false;
  // Qt draws its caret inverted over the fill; this field draws its own in the
  // text colour, once Qt's is hidden.
  bool ownCaret_ = false;
  bool caretOn_ = false;
  QBasicTimer blink_;
};

class TitleBarState : public GestureItem {
 public:
  static constexpr double kHeight = 28;
  static constexpr double kInset = 12;
  static constexpr double kGripSize = 16;
  static constexpr double kGripGap = 6;
  static constexpr QRgb kFill = kChipFill;
  static constexpr QRgb kEditingFill = kEditorFill;
  static constexpr QRgb kEditingFillDark = 0xFF1E3A5F;
  static constexpr QRgb kLine = kBlockBlue;
  static constexpr QRgb kGripColor = 0xFF9E9E9E;
  static constexpr QRgb kTitleColor = 0xFF1A1A1A;
  static constexpr QRgb kEditingTitleColorDark = 0xFFE2E8F0;

  TitleBarState(ProviderScope& scope, TitleBar config, QGraphicsItem* parent);
  ~TitleBarState() override;

  void update(TitleBar config);
  const TitleBar& config() const { return config_; }

  void startEdit();
  void submit();
  void onFocusChange(bool hasFocus);
  void showContextMenu(QPointF menuPosition);

  bool isEditing() const { return isEditing_; }
  TitleEditor* editor() const { return editor_; }  // none before the first edit
  // The grip's area in the bar's coordinates.
  QRectF gripRect() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QSizeF performLayout(const BoxConstraints& constraints) override;
  GestureRecognizer* recognizerForPress(QPointF position) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

 private:
  void placeEditor();
  void keepCursorVisible();
  TitleEditor* ensureEditor();
  void openMenuFromPointer(const PointerDetails& at, bool secondary);
  double zoomScale() const;
  std::string storedTitle() const;
  const LaidOutText& shownTitle(double available) const;

  ProviderScope& scope_;
  TitleBar config_;
  bool isEditing_ = false;
  bool submitted_ = false;
  QGraphicsRectItem* field_ = nullptr;  // clips the editor to the bar's insets
  TitleEditor* editor_ = nullptr;  // made by ensureEditor()
  GestureRecognizer gripGesture_;  // gesture_ serves the rest of the bar
  mutable std::optional<LaidOutText> shownTitle_;  // for shownTitleOf_ in shownTitleWidth_
  mutable std::string shownTitleOf_;
  mutable double shownTitleWidth_ = -1;
};

}  // namespace korvi
