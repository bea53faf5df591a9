#pragma once

// Closing the window with unsaved changes asks first: save, discard or stay.

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace korvi {

class ProviderScope;

class CloseGuard : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kQuestion =
      "Die Änderungen wurden nicht gespeichert. Vor dem Schließen speichern?";
  static constexpr const char* kSave = "Speichern";
  static constexpr const char* kDiscard = "Nicht speichern";
  static constexpr const char* kCancel = "Abbrechen";

  // Runs a save and tells whether the file was written.
  using Save = std::function<void(std::function<void(bool written)> done)>;

  // `window` holds the editor's views (open editors in it commit before the
  // question) and is the question's parent.
  CloseGuard(ProviderScope& scope, QWidget* window, Save save);
  ~CloseGuard() override;

  // True when the window may close now. Otherwise the user is asked, and
  // `closeNow` runs once the close goes ahead; it never runs when the window
  // stays open.
  bool requestClose(std::function<void()> closeNow);

  // The open question, or nullptr.
  QMessageBox* question() const { return question_; }
  // A save started from the question is still waiting for its dialog.
  bool saving() const { return saving_; }

 private:
  void commitOpenEdits();
  void answered(int role);
  void startSave();

  ProviderScope& scope_;
  QPointer<QWidget> window_;
  Save save_;
  QPointer<QMessageBox> question_;
  std::function<void()> closeNow_;
  bool saving_ = false;
};

}  // namespace korvi
