// Closing the window: unsaved changes are asked about, each answer does what it
// says, and a save that does not write the file keeps the window open.
#include "app/close_guard.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>

#include "app/files/test_support.h"
#include "hosted_editor.h"
#include "providers/canvas_provider.h"
#include "widgets/toolbar/toolbar_widget.h"

namespace korvi {
namespace {

using test::DebugCapture;
using test::ScopedDialogs;
using testing::HostedEditor;
using testing::waitUntil;

class Closing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(editor_.show());
    guard_ = new CloseGuard(*editor_.scope, &editor_.window, [this](auto done) {
      toolbar()->saveJson(std::move(done));
    });
  }

  ToolbarWidget* toolbar() const {
    return qobject_cast<ToolbarWidget*>(editor_.app->home()->toolbar());
  }
  CanvasNotifier& canvas() { return editor_.scope->read(canvasProvider); }
  std::string firstId() { return canvas().state()->diagrams()->front()->id(); }
  void rename(const std::string& title) { canvas().renameDiagram(firstId(), title); }

  // Asks to close; the number of times the window was let go so far.
  bool requestClose() {
    return guard_->requestClose([this] { ++closes_; });
  }
  void answer(const char* label) {
    QMessageBox* box = guard_->question();
    ASSERT_NE(box, nullptr);
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* button : box->buttons())
      if (button->text() == QString::fromUtf8(label)) chosen = button;
    ASSERT_NE(chosen, nullptr) << label;
    chosen->click();
  }
  // Waits until the question is gone and no save waits for its dialog.
  bool settled() {
    return waitUntil([&] { return !guard_->question() && !guard_->saving(); });
  }

  SystemColorScheme system_;
  HostedEditor editor_{system_};
  ScopedDialogs dialogs_;
  CloseGuard* guard_ = nullptr;
  int closes_ = 0;
};

TEST_F(Closing, AnUnchangedDocumentClosesAtOnceAlsoAfterAnEditIsUndone) {
  EXPECT_TRUE(requestClose());
  EXPECT_EQ(guard_->question(), nullptr);

  rename("ggT");
  canvas().undo();
  EXPECT_TRUE(requestClose());
  // The same document written again by an edit that changes nothing.
  rename(canvas().state()->diagrams()->front()->title());
  EXPECT_TRUE(requestClose());
  EXPECT_EQ(guard_->question(), nullptr);
  EXPECT_EQ(dialogs_->requests, 0);
}

TEST_F(Closing, AChangedDocumentAsksInGermanWithThreeButtons) {
  rename("ggT nach Euklid");
  EXPECT_FALSE(requestClose());
  QMessageBox* box = guard_->question();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
  EXPECT_EQ(box->text(), "Die Änderungen wurden nicht gespeichert. Vor dem Schließen speichern?");
  QStringList labels;
  for (QAbstractButton* button : box->buttons()) labels << button->text();
  labels.sort();
  EXPECT_EQ(labels, QStringList({"Abbrechen", "Nicht speichern", "Speichern"}));
  EXPECT_EQ(box->escapeButton()->text(), "Abbrechen");
  EXPECT_EQ(box->defaultButton()->text(), "Speichern");

  // A second close while it is open asks nothing new.
  EXPECT_FALSE(requestClose());
  EXPECT_EQ(guard_->question(), box);
  answer(CloseGuard::kCancel);
  ASSERT_TRUE(settled());
  EXPECT_EQ(closes_, 0);
}

// Each answer, with what the save dialog then does: the window closes only when
// the user discards or the file was written.
TEST_F(Closing, EachAnswerAndEachOutcomeOfTheSave) {
  enum class Save { none, written, cancelled, fails };
  struct Case {
    const char* answer;
    Save save;
    bool closes;
  };
  const Case cases[] = {
      {CloseGuard::kDiscard, Save::none, true},
      {CloseGuard::kCancel, Save::none, false},
      {CloseGuard::kSave, Save::written, true},
      {CloseGuard::kSave, Save::cancelled, false},
      {CloseGuard::kSave, Save::fails, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " / " + std::to_string(static_cast<int>(c.save)));
    const std::string title = "Runde " + std::to_string(++round);
    rename(title);
    const QString path = editor_.dir.filePath(QString::fromStdString(title) + ".json");
    dialogs_->answer = c.save == Save::written ? std::optional(path)
                       : c.save == Save::fails
                           ? std::optional(editor_.dir.filePath("fehlt/ordner/x.json"))
                           : std::nullopt;
    const int requestsBefore = dialogs_->requests;
    const int closesBefore = closes_;
    DebugCapture debug;

    ASSERT_FALSE(requestClose());
    answer(c.answer);
    ASSERT_TRUE(settled());
    EXPECT_EQ(closes_ - closesBefore, c.closes ? 1 : 0);
    EXPECT_EQ(dialogs_->requests - requestsBefore, c.save == Save::none ? 0 : 1);
    EXPECT_EQ(QFile::exists(path), c.save == Save::written);
    EXPECT_EQ(debug.startingWith("JSON export error: ").size(), c.save == Save::fails ? 1 : 0);
    if (c.save == Save::written) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_TRUE(file.readAll().contains(QByteArray::fromStdString(title)));
    }
    // Written: nothing left to lose. Otherwise the next close asks again.
    const bool changed = c.save != Save::written;
    EXPECT_EQ(requestClose(), !changed);
    if (changed) {
      answer(CloseGuard::kCancel);
      ASSERT_TRUE(settled());
    }
  }
}

TEST_F(Closing, TheToolbarsSaveAndOpenCountAsSaved) {
  rename("Gespeichert");
  dialogs_->answer = editor_.dir.filePath("a.json");
  bool written = false;
  toolbar()->saveJson([&](bool ok) { written = ok; });
  ASSERT_TRUE(waitUntil([&] { return written; }));
  EXPECT_TRUE(requestClose());

  rename("Danach");
  toolbar()->openJson();  // the file saved above
  ASSERT_TRUE(waitUntil([&] { return canvas().state()->diagrams()->front()->title() == "Gespeichert"; }));
  EXPECT_TRUE(requestClose());
  // Undoing the open brings back a document that was never saved.
  canvas().undo();
  EXPECT_FALSE(requestClose());
  answer(CloseGuard::kCancel);
  ASSERT_TRUE(settled());
}

}  // namespace
}  // namespace korvi
