#include "app/close_guard.h"

#include <QGraphicsView>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "app/korvi_app.h"
#include "providers/canvas_provider.h"
#include "providers/saved_document_provider.h"
#include "state/provider.h"
#include "toolkit/scene_view.h"

namespace korvi {

CloseGuard::CloseGuard(ProviderScope& scope, QWidget* window, Save save)
    : QObject(window), scope_(scope), window_(window), save_(std::move(save)) {
  scope_.read(savedDocumentProvider);
}

CloseGuard::~CloseGuard() { delete question_.data(); }

void CloseGuard::commitOpenEdits() {
  // An open block or title editor commits its text when it loses the focus, so
  // what is typed counts as a change and goes into the file.
  if (!window_) return;
  for (QGraphicsView* view : window_->findChildren<QGraphicsView*>())
    releaseFocus(view->scene())();
}

bool CloseGuard::requestClose(std::function<void()> closeNow) {
  if (question_ || saving_) {
    // One question at a time; a second close only brings it forward.
    if (question_) {
      question_->raise();
      question_->activateWindow();
    }
    return false;
  }
  commitOpenEdits();
  if (!scope_.read(savedDocumentProvider).differs(scope_.read(canvasProvider).state()))
    return true;

  closeNow_ = std::move(closeNow);
  auto* box = new QMessageBox(QMessageBox::Question, QString::fromUtf8(KorviApp::kTitle),
                              QString::fromUtf8(kQuestion), QMessageBox::NoButton, window_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* save = box->addButton(QString::fromUtf8(kSave), QMessageBox::AcceptRole);
  box->addButton(QString::fromUtf8(kDiscard), QMessageBox::DestructiveRole);
  QPushButton* cancel = box->addButton(QString::fromUtf8(kCancel), QMessageBox::RejectRole);
  box->setDefaultButton(save);
  box->setEscapeButton(cancel);
  connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
    answered(box->buttonRole(button));
  });
  // Closing the question by its title bar counts as "Abbrechen". A save starts
  // once the question is gone: its file dialog would otherwise belong to it.
  connect(box, &QObject::destroyed, this, [this] {
    if (!saving_) {
      closeNow_ = {};
      return;
    }
    QMetaObject::invokeMethod(this, &CloseGuard::startSave, Qt::QueuedConnection);
  });
  question_ = box;
  box->open();
  return false;
}

void CloseGuard::answered(int role) {
  if (role == QMessageBox::DestructiveRole) {
    if (auto closeNow = std::exchange(closeNow_, {})) closeNow();
    return;
  }
  if (role != QMessageBox::AcceptRole || !save_) {
    closeNow_ = {};
    return;
  }
  saving_ = true;
}

void CloseGuard::startSave() {
  QPointer<CloseGuard> self(this);
  save_([self](bool written) {
    if (!self) return;
    self->saving_ = false;
    auto closeNow = std::exchange(self->closeNow_, {});
    // A cancelled or failed save keeps the window open.
    if (written && closeNow) closeNow();
  });
}

}  // namespace korvi
