// The toolbar in a real window: its parts by window width, enabled states, the
// zoom text, the colour-scheme cycle, and the five actions against the real
// services (dialogs stubbed, files in a temporary folder).
#include "widgets/toolbar/toolbar_widget.h"

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/qt_platform.h"
#include "providers/canvas_provider.h"
#include "providers/clipboard_provider.h"
#include "providers/theme_mode_provider.h"
#include "providers/tutorial_provider.h"
#include "providers/ui_state_provider.h"
#include "services/diagram_render_registry.h"
#include "services/export_service.h"
#include "fake_frame.h"
#include "test_support.h"
#include "theme/theme_data.h"
#include "toolkit/animation.h"
#include "toolkit/notice_host.h"
#include "toolkit/transformation.h"
#include "widgets/toolbar/korvi_logo.h"
#include "widgets/toolbar/theme_toggle.h"
#include "widgets/toolbar/toolbar_button.h"
#include "widgets/toolbar/zoom_indicator.h"
#include "widgets/tutorial/tutorial_keys.h"

namespace korvi {
namespace {

using test::ScopedDialogs;
using test::waitUntil;

// Preference store held in a map. read answers inside the call, reporting success with the stored
// value or with no value for an unknown key. write overwrites the key and reports success. Tests
// check values directly, as the theme test does with "theme_mode".
class MemoryStore : public PreferenceStore {
 public:
  std::map<std::string, std::string> values;
  void read(const std::string& key, std::function<void(ReadResult)> done) override {
    const auto found = values.find(key);
    done({true, found == values.end() ? std::nullopt : std::optional(found->second)});
  }
  void write(const std::string& key, const std::string& value,
             std::function<void(bool)> done) override {
    values[key] = value;
    done(true);
  }
};

// Members are built in declaration order: scope_ takes &window_ and store_, and toolbar_ takes
// scope_ and transformation_, so each is built before it is used. dialogs_ installs the stub after
// the toolbar exists, which is early enough because no test asks for a dialog during construction.
class ToolbarTest : public ::testing::Test {
 protected:
  ToolbarTest()
      : store_(std::make_shared<MemoryStore>()),
        scope_(makeQtPlatform(&window_, store_)),
        toolbar_(new ToolbarWidget(scope_, transformation_, &window_)) {
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar_);
    layout->addStretch(1);
  }
  ~ToolbarTest() override {
    // Deleted here, before any member is destroyed, so the toolbar never outlives scope_ and
    // transformation_. As a child of window_, it would otherwise go only with window_, which is
    // destroyed last.
    delete toolbar_.data();
    // Two tests install senders that capture their own locals, so the next test must not inherit
    // one.
    ExportService::setChannelSender({});
  }

  // Can be called again with another width. processEvents lets the layout react to the resize
  // before anything is checked.
  void showAt(int width) {
    window_.resize(width, 400);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    QCoreApplication::processEvents();
  }
  // True unless the widget itself or an ancestor below the window is hidden.
  bool shown(const QWidget* widget) const { return widget->isVisibleTo(&window_); }
  QString notice() const { return NoticeHost::of(toolbar_)->currentText(); }

  CanvasNotifier& canvas() { return scope_.read(canvasProvider); }
  UIStateNotifier& ui() { return scope_.read(uiStateProvider); }

  QWidget window_;
  std::shared_ptr<MemoryStore> store_;
  ProviderScope scope_;
  Transformation transformation_;
  QPointer<ToolbarWidget> toolbar_;
  ScopedDialogs dialogs_;
  QTemporaryDir dir_;
};

// The table gives the thresholds. The tour button shows only below 600, and the logo from 600.
// From 750 the title, the zoom box and the second and third dividers appear, and from 1100 the
// file buttons show labels. Example: 749 still shows just the logo, and 750 adds four parts at
// once.
TEST_F(ToolbarTest, PartsFollowTheWindowWidth) {
  const struct {
    int width;
    bool tour, logo, title, zoomBox, dividers, labels;
  } cases[] = {
      {599, true, false, false, false, false, false},
      {600, false, true, false, false, false, false},
      {749, false, true, false, false, false, false},
      {750, false, true, true, true, true, false},
      {1099, false, true, true, true, true, false},
      {1100, false, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    showAt(c.width);
    EXPECT_EQ(toolbar_->height(), ToolbarWidget::kHeight);
    EXPECT_EQ(shown(toolbar_->tourButton()), c.tour);
    EXPECT_EQ(shown(toolbar_->logo()), c.logo);
    EXPECT_EQ(shown(toolbar_->title()), c.title);
    EXPECT_EQ(toolbar_->zoomIndicator()->boxShown(), c.zoomBox);
    EXPECT_EQ(toolbar_->zoomIndicator()->width() > 0, c.zoomBox);
    EXPECT_TRUE(shown(toolbar_->dividers()[0]));
    EXPECT_EQ(shown(toolbar_->dividers()[1]), c.dividers);
    EXPECT_EQ(shown(toolbar_->dividers()[2]), c.dividers);
    for (ToolbarButton* button : toolbar_->fileButtons()) {
      EXPECT_TRUE(shown(button));
      EXPECT_EQ(button->showsLabel(), c.labels);
      // Without a label, the label text becomes the tooltip. With a label, the tooltip is empty.
      EXPECT_EQ(button->toolTip(), c.labels ? QString() : button->label());
    }
    // The tour's areas are there at every width.
    for (GlobalViewKey* key :
         {&TutorialKeys::zoom(), &TutorialKeys::undoRedo(), &TutorialKeys::fileActions()}) {
      // ASSERT rather than EXPECT, because the next line dereferences the view.
      ASSERT_TRUE(key->currentView());
      EXPECT_TRUE(toolbar_->isAncestorOf(key->currentView()));
    }
  }
  // Checked after the loop, with the window at 1100.
  EXPECT_EQ(toolbar_->logo()->size(), QSize(30, 30));
  EXPECT_TRUE(TutorialKeys::undoRedo().currentView()->isAncestorOf(toolbar_->undoButton()));
  EXPECT_TRUE(TutorialKeys::undoRedo().currentView()->isAncestorOf(toolbar_->redoButton()));
  EXPECT_TRUE(TutorialKeys::zoom().currentView()->isAncestorOf(toolbar_->zoomIndicator()));
  for (ToolbarButton* button : toolbar_->fileButtons())
    EXPECT_TRUE(TutorialKeys::fileActions().currentView()->isAncestorOf(button));
}

// At 1200 the full row is laid out. Row 2 at three x positions must be the surface colour, and the
// last row, kHeight - 1, the divider colour.
TEST_F(ToolbarTest, TheWholeRowShowsTheSurfaceWithTheDividerAlongTheBottom) {
  showAt(1200);
  const QImage row = toolbar_->grab().toImage();
  const QColor surface = ThemeData::of(toolbar_).colorScheme.surface;
  for (int x : {2, 400, 700}) {
    EXPECT_EQ(row.pixelColor(x, 2), surface) << x;
    EXPECT_EQ(row.pixelColor(x, ToolbarWidget::kHeight - 1), ThemeData::of(toolbar_).dividerColor)
        << x;
  }
}

// At 260 the controls overflow their scroll area. A maximum above zero proves scrolling, and a
// value equal to the maximum proves the view starts at the right end, so the last file button's
// right edge lies inside the viewport.
TEST_F(ToolbarTest, TooNarrowControlsScrollAndStartAtTheirRightEnd) {
  showAt(260);
  QScrollBar* bar = toolbar_->controls()->horizontalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  ToolbarButton* last = toolbar_->fileButtons().back();
  const QPoint right = last->mapTo(toolbar_->controls()->viewport(), QPoint(last->width(), 0));
  EXPECT_LE(right.x(), toolbar_->controls()->viewport()->width());
}

TEST_F(ToolbarTest, UndoRedoAndPasteFollowTheState) {
  showAt(800);
  EXPECT_FALSE(toolbar_->undoButton()->isEnabled());
  EXPECT_FALSE(toolbar_->redoButton()->isEnabled());
  // Adding a diagram is the first undoable step. Undoing it disables undo and enables redo, and
  // redo brings the diagram back.
  canvas().addDiagram(Point{100, 100}, kMaxDiagrams);
  EXPECT_TRUE(toolbar_->undoButton()->isEnabled());
  QTest::mouseClick(toolbar_->undoButton(), Qt::LeftButton);
  EXPECT_FALSE(toolbar_->undoButton()->isEnabled());
  EXPECT_TRUE(toolbar_->redoButton()->isEnabled());
  QTest::mouseClick(toolbar_->redoButton(), Qt::LeftButton);
  EXPECT_EQ(canvas().state()->diagrams()->size(), 2u);

  // The paste toggle shows only while the clipboard holds an element. Copying a whole diagram
  // replaces it, which hides the toggle again, as the end of this block checks.
  EXPECT_FALSE(shown(toolbar_->pasteToggle()));
  scope_.read(clipboardProvider)
      .copy(KorviElement::create("x", KorviElementType::instruction), "d");
  ASSERT_TRUE(shown(toolbar_->pasteToggle()));
  EXPECT_EQ(toolbar_->pasteToggle()->toolTip(), "Einfügen");
  EXPECT_EQ(toolbar_->pasteToggle()->iconColor(), QColor::fromRgba(0xFF1976D2));
  QTest::mouseClick(toolbar_->pasteToggle(), Qt::LeftButton);
  EXPECT_TRUE(ui().state()->isPasteMode());
  QTest::mouseClick(toolbar_->pasteToggle(), Qt::LeftButton);
  EXPECT_FALSE(ui().state()->isPasteMode());
  scope_.read(clipboardProvider).copyDiagram(canvas().state()->diagrams()->front());
  EXPECT_FALSE(shown(toolbar_->pasteToggle()));

  // Below 600 the tour button is shown (see the width table). Clicking it starts the tutorial at
  // step 0.
  showAt(500);
  QTest::mouseClick(toolbar_->tourButton(), Qt::LeftButton);
  EXPECT_EQ(scope_.read(tutorialProvider).state(), std::optional<int>(0));
}

// The text is the scale rounded to whole percent, and the translation has no effect. 1.0005 gives
// 100.05 and "100%"; 0.125 gives 12.5 and "13%", so halves round up; 0.1255 gives 12.55 and "13%".
TEST_F(ToolbarTest, ZoomTextAndReset) {
  showAt(800);
  ZoomIndicatorState* zoom = toolbar_->zoomIndicator();
  const struct {
    double scale;
    const char* text;
  } cases[] = {{1.0005, "100%"}, {1.5, "150%"}, {0.125, "13%"}, {0.1255, "13%"}, {2, "200%"}};
  for (const auto& c : cases) {
    transformation_.setMatrix(QTransform::fromScale(c.scale, c.scale).translate(30, 40));
    EXPECT_EQ(zoom->text(), c.text) << c.scale;
  }
  // Clicking resets the whole matrix to identity, which drops the translation too, not just the
  // scale.
  QTest::mouseClick(zoom, Qt::LeftButton);
  EXPECT_EQ(zoom->text(), "100%");
  EXPECT_TRUE(transformation_.matrix().isIdentity());
}

TEST_F(ToolbarTest, ThemeToggleCyclesAndStores) {
  showAt(800);
  ThemeToggle* toggle = toolbar_->themeToggle();
  // The holder's first read of the store answers through the event loop; a read
  // asked for now is answered after it, so once that is done a late answer
  // cannot undo the clicks below.
  bool read = false;
  scope_.read(themeModeProvider).load([&] { read = true; });
  ASSERT_TRUE(waitUntil([&] { return read; }));
  // One click per step, cycling from system to light, dark and back to system. Each step stores
  // its string under "theme_mode".
  const struct {
    const char* tooltip;
    const char* icon;
    const char* stored;
  } steps[] = {{"Design: Hell", "outlined:light_mode", "light"},
               {"Design: Dunkel", "outlined:dark_mode", "dark"},
               {"Design: System", "brightness_auto", "system"}};
  EXPECT_EQ(toggle->toolTip(), "Design: System");
  EXPECT_EQ(toggle->iconName(), "brightness_auto");
  for (const auto& step : steps) {
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->toolTip(), step.tooltip);
    EXPECT_EQ(toggle->iconName(), step.icon);
    // Waited for, because the stored value may be written after the click returns.
    EXPECT_TRUE(waitUntil([&] { return store_->values["theme_mode"] == step.stored; }));
  }
}

TEST_F(ToolbarTest, OpenReplacesTheDocumentAndSelectsItsFirstDiagram) {
  showAt(800);
  // ASSERT inside the lambda returns only from the lambda. The QFile closes when it goes out of
  // scope, so the text is on disk before any open.
  const auto write = [&](const QString& name, const QByteArray& text) {
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  write("two.json",
        R"({"canvas": {"diagrams": [{"id": "first", "title": "A"}, {"id": "second"}]}})");
  write("none.json", R"({"canvas": {"diagrams": []}})");
  write("bad.json", "[]");

  // The stub counts the request at once but answers through the queued event loop. Waiting for the
  // count to grow and then processing events delivers that answer and the load that follows it.
  const auto open = [&](std::optional<QString> name) {
    dialogs_->answer = name ? std::optional(dir_.filePath(*name)) : std::nullopt;
    const int before = dialogs_->requests;
    toolbar_->openJson();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->requests > before; }));
    QCoreApplication::processEvents();
  };
  open("two.json");
  ASSERT_EQ(canvas().state()->diagrams()->size(), 2u);
  EXPECT_EQ(ui().state()->selectedDiagramId(), std::optional<std::string>("first"));

  // Cancelled or unreadable: nothing changes.
  const CanvasStatePtr opened = canvas().state();
  open(std::nullopt);
  open("bad.json");
  // Compared by pointer: the same state object means the document was not replaced at all.
  EXPECT_EQ(canvas().state(), opened);
  EXPECT_EQ(ui().state()->selectedDiagramId(), std::optional<std::string>("first"));

  // An empty document leaves no diagram to select. The undo then proves that opening is one
  // undoable step back to the previous document.
  open("none.json");
  EXPECT_TRUE(canvas().state()->diagrams()->empty());
  EXPECT_FALSE(ui().state()->selectedDiagramId());
  canvas().undo();
  EXPECT_EQ(canvas().state(), opened);

  // Saving writes the document that is current when the button is pressed.
  dialogs_->answer = dir_.filePath("saved.json");
  // Button 1 is save. The suggested name comes from the first diagram's title "A", giving
  // "A_Struktogramm.json".
  QTest::mouseClick(toolbar_->fileButtons()[1], Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir_.filePath("saved.json")); }));
  EXPECT_EQ(dialogs_->lastRequest->suggestedName, "A_Struktogramm.json");
}

TEST_F(ToolbarTest, ExportsWithoutSelectionOnlyShowTheNotice) {
  showAt(800);
  int channelCalls = 0;
  // Counts channel sends, so the test can prove that no export reached the channel.
  ExportService::setChannelSender([&](auto&&...) { ++channelCalls; });
  ui().clearSelection();
  toolbar_->copyToClipboard();
  EXPECT_EQ(notice(), "Kein Struktogramm für den Export ausgewählt.");
  toolbar_->exportPng();
  // Lets any queued work run before the counts are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(channelCalls, 0);
  EXPECT_EQ(dialogs_->requests, 0);
}

TEST_F(ToolbarTest, ClipboardCopyTellsTheOutcome) {
  showAt(800);
  double now = 0;
  // The fake clock lets the test end a notice by moving `now` rather than by waiting.
  // RealClockAgain puts the real clock back even when an ASSERT leaves early.
  AnimationClock::setForTesting([&] { return now; });
  struct RealClockAgain {
    ~RealClockAgain() { AnimationClock::setForTesting({}); }
  } restore;
  // The starting document already holds a diagram, so front() is valid.
  const std::string id = canvas().state()->diagrams()->front()->id();
  ui().selectDiagram(id);
  // No frame drawn: the copy fails.
  toolbar_->copyToClipboard();
  ASSERT_TRUE(waitUntil([&] { return notice() == "Fehler beim Kopieren."; }));
  // Ends the failure notice, so the second copy's text is shown rather than waiting behind it.
  now += NoticeHost::kDuration.count();  // its time is up

  QGraphicsScene scene;
  QGraphicsView view(&scene);
  view.show();
  // A drawn frame, registered under the diagram id, together with a channel that answers success,
  // lets the second copy succeed. The registration is removed at the end.
  auto* frame = new test::FakeFrame(QSizeF(100, 50), Qt::blue, 4);
  frame->setRootConstraints(BoxConstraints::tight(QSizeF(100, 50)));
  scene.addItem(frame);
  DiagramRenderRegistry::instance().registerDiagram(id)->attach(frame);
  ExportService::setChannelSender([](const std::string&, codec::Bytes,
                                     std::function<void(std::optional<codec::Bytes>)> reply) {
    reply(codec::encodeSuccess(codec::Value()));
  });
  toolbar_->copyToClipboard();
  ASSERT_TRUE(waitUntil([&] { return notice() == "In Zwischenablage kopiert."; }));
  DiagramRenderRegistry::instance().unregisterDiagram(id);
}

}  // namespace
}  // namespace korvi
