// The Linux runner's window and project, in process on the offscreen platform.
#include <QPointer>
#include <QWindow>

#include "engine_fixture.h"
#include "engine_host_window.h"
#include "engine_project.h"

namespace {

// Starts from the "data" layout but swaps in kTestModule as the module, so open() loads the test
// module; the arguments become the module's argv, which the tests read back from
// record()->arguments.
EngineProject testProject(std::vector<std::string> arguments = {}) {
  EngineProject project = EngineProject::fromBaseFolder("data");
  project.modulePath = kTestModule;
  project.entrypointArguments = std::move(arguments);
  return project;
}

}  // namespace

TEST(EngineProject, PathsUnderTheBaseFolderAndArgumentsAfterTheProgramName) {
  const EngineProject project = EngineProject::fromBaseFolder("data");
  EXPECT_EQ(project.assetsPath, "data/assets");
  EXPECT_EQ(project.icuDataPath, "data/icudtl.dat");
  EXPECT_EQ(project.modulePath, "data/app.so");
  EXPECT_EQ(project.entrypointName, "");

  // argv[0] is the program name and must be dropped; the other three, one with a space and one of
  // raw non-ASCII bytes, must come back unchanged.
  const char* argv[] = {"/opt/korvi_designer", "wort", "zwei Worte", "\xc3\xa4"};
  EXPECT_EQ(collectEntrypointArguments(4, argv),
            (std::vector<std::string>{"wort", "zwei Worte", "\xc3\xa4"}));
  // With argc 1 only the program name is there, so the list is empty.
  EXPECT_TRUE(collectEntrypointArguments(1, argv).empty());
}

class HostWindowTest : public EngineTest {};

TEST_F(HostWindowTest, StaysHiddenUntilTheFirstFrameAndEmbedsTheViewFillingIt) {
  EngineHostWindow window(testProject({"eins", "zwei"}));
  // open() returns before any frame is drawn, which is why the window is still hidden on the next
  // line.
  ASSERT_TRUE(window.open("korvi_designer", QPoint(10, 10), QSize(1280, 720)));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(record()->arguments, (std::vector<std::string>{"eins", "zwei"}));
  // A QPointer nulls itself when the widget is deleted, so the close check below can test for
  // deletion without touching freed memory.
  QPointer<QWidget> view = static_cast<QWidget*>(record()->binding.root_view);
  EXPECT_EQ(view->parentWidget(), &window);

  // Pumps events until the window shows, which happens only after the engine has painted a frame.
  ASSERT_TRUE(processUntil([&] { return window.isVisible(); }));
  EXPECT_GT(record()->paints, 0);  // the frame that revealed it
  EXPECT_EQ(window.windowTitle(), "korvi_designer");
  // The whole window, frame included.
  EXPECT_EQ(window.frameGeometry(), QRect(10, 10, 1280, 720));
  // The view is a child filling the whole client area.
  EXPECT_EQ(view->geometry(), window.rect());

  // Closing releases the view controller, with the view and the engine.
  window.close();
  EXPECT_TRUE(view.isNull());
}

TEST_F(HostWindowTest, AHeldCloseKeepsTheWindowUntilTheModuleLetsItGo) {
  EngineHostWindow window(testProject());
  ASSERT_TRUE(window.open("korvi_designer", QPoint(10, 10), QSize(640, 480)));
  ASSERT_TRUE(processUntil([&] { return window.isVisible(); }));
  QPointer<QWidget> view = static_cast<QWidget*>(record()->binding.root_view);

  // holdClose makes the module's close handler answer "not yet", so close() returns false.
  record()->holdClose = true;
  EXPECT_FALSE(window.close());
  // A predicate that never holds just runs the event loop for the 100 timeout, to show nothing
  // closes later on its own.
  processUntil([] { return false; }, 100);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(view.isNull());
  EXPECT_EQ(record()->closeRequests, 1);

  // Let go: the engine closes the window itself, later, without asking again.
  reinterpret_cast<TestModuleLetCloseFn>(hook("test_module_let_close"))();
  // The close is deferred: the view still exists right after the call.
  EXPECT_FALSE(view.isNull());
  ASSERT_TRUE(processUntil([&] { return view.isNull(); }));
  EXPECT_FALSE(window.isVisible());
  // Still one request: the engine closed without consulting the close handler again.
  EXPECT_EQ(record()->closeRequests, 1);
}

TEST_F(HostWindowTest, OpenFailsWithoutAModule) {
  EngineProject project = testProject();
  project.modulePath = "test_modules/missing.so";
  EngineHostWindow window(project);
  // Stderr is captured to check the diagnostic printed for the missing module.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(window.open("korvi_designer", QPoint(10, 10), QSize(1280, 720)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("UI module not found"), std::string::npos);
  processUntil([] { return false; }, 100);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(HostWindowTest, ASecondOpenReplacesTheFirstEngine) {
  EngineHostWindow window(testProject());
  ASSERT_TRUE(window.open("korvi_designer", QPoint(10, 10), QSize(640, 480)));
  QPointer<QWidget> first = static_cast<QWidget*>(record()->binding.root_view);
  // Reopening the same window tears down the first engine, so the first view is deleted and the
  // entry point has run twice.
  ASSERT_TRUE(window.open("korvi_designer", QPoint(10, 10), QSize(640, 480)));
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(record()->entryCalls, 2);
}
