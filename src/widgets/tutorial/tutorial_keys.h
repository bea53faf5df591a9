#pragma once

// Global view keys: one key names one view anywhere in the window and reaches
// its laid-out box. A view carries a key by being wrapped in a KeyedView, a
// transparent wrapper exactly the size of the view that adds nothing to layout,
// painting or input. The wrapper's object name is the key's debug label, so a
// keyed view can also be found by name.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace korvi {

class KeyedView;

class GlobalViewKey {
 public:
  explicit GlobalViewKey(QString debugLabel) : debugLabel_(std::move(debugLabel)) {}
  GlobalViewKey(const GlobalViewKey&) = delete;
  GlobalViewKey& operator=(const GlobalViewKey&) = delete;

  const QString& debugLabel() const { return debugLabel_; }
  // The wrapper that carries the key now, or none.
  KeyedView* currentView() const { return view_; }
  // The carrying view's box in `relativeTo`'s coordinates, or in its window's
  // without one (none when no view carries the key, it is hidden, or it lies in
  // another window).
  std::optional<QRect> currentBox(const QWidget* relativeTo) const;

 private:
  friend class KeyedView;
  QString debugLabel_;
  QPointer<KeyedView> view_;
};

class KeyedView : public QWidget {
  Q_OBJECT
 public:
  // Takes `child` into the wrapper; the last wrapper made for a key carries it.
  KeyedView(GlobalViewKey& key, QWidget* child, QWidget* parent = nullptr);
  ~KeyedView() override;

  QWidget* child() const { return child_; }
  GlobalViewKey& key() const { return key_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  GlobalViewKey& key_;
  QWidget* child_;
};

// The tour's five targets; each key is made on first use and kept for the run.
struct TutorialKeys {
  static GlobalViewKey& sidebar();      // "tutorial-sidebar": the block palette
  static GlobalViewKey& canvas();       // "tutorial-canvas": the canvas view
  static GlobalViewKey& zoom();         // "tutorial-zoom": the toolbar's zoom indicator
  static GlobalViewKey& undoRedo();     // "tutorial-undo-redo": undo and redo buttons
  static GlobalViewKey& fileActions();  // "tutorial-file-actions": file and export buttons
};

}  // namespace korvi
