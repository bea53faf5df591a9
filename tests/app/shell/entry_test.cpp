// The module's entry point as the engine calls it.
#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstddef>

#include "app/korvi_app.h"
#include "korvi_module.h"

extern "C" int korvi_module_main(const KorviModuleBinding* binding);

namespace korvi {
namespace {

TEST(EntryPoint, FillsTheRootViewWithTheEditorInGermanAndIgnoresTheArguments) {
  auto* root = new QWidget;
  const char* const argv[] = {"--dark", "diagram.json"};
  KorviModuleBinding binding{};
  binding.size = sizeof binding;
  binding.root_view = root;
  binding.argc = 2;
  binding.argv = argv;
  ASSERT_EQ(korvi_module_main(&binding), 0);

  auto* app = root->findChild<KorviApp*>();
  ASSERT_NE(app, nullptr);
  ASSERT_NE(app->home(), nullptr);
  EXPECT_EQ(root->layout()->indexOf(app), 0);
  EXPECT_EQ(app->theme(), ThemeData::light());
  EXPECT_EQ(QLocale().language(), QLocale::German);
  // Qt's own texts come in German.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");

  // The application has its title; the runner's window keeps its own.
  EXPECT_EQ(app->windowTitle(), "Korvi-Designer");
  QWidget window;
  window.setWindowTitle("korvi_designer");
  (new QVBoxLayout(&window))->addWidget(root);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.windowTitle(), "korvi_designer");

  delete root;  // as the engine's view goes: the editor and its state with it
  EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
  QLocale::setDefault(QLocale::c());
}

// The engine's side of closing, as the module sees it.
struct FakeClosing {
  KorviModuleCloseHandler handler = nullptr;
  void* userData = nullptr;
  int letGo = 0;
  static void set(void* self, KorviModuleCloseHandler handler, void* userData) {
    static_cast<FakeClosing*>(self)->handler = handler;
    static_cast<FakeClosing*>(self)->userData = userData;
  }
  static void close(void* self) { ++static_cast<FakeClosing*>(self)->letGo; }
};

TEST(EntryPoint, TakesPartInClosingWhenTheEngineOffersIt) {
  for (const bool offered : {true, false}) {
    SCOPED_TRACE(offered);
    FakeClosing closing;
    auto* root = new QWidget;
    KorviModuleBinding binding{};
    binding.size = offered ? sizeof binding : offsetof(KorviModuleBinding, closing);
    binding.root_view = root;
    binding.closing = &closing;
    binding.set_close_handler = &FakeClosing::set;
    binding.close_window = &FakeClosing::close;
    ASSERT_EQ(korvi_module_main(&binding), 0);
    EXPECT_EQ(closing.handler != nullptr, offered);
    // The start-up document has nothing to lose.
    if (closing.handler) {
      EXPECT_TRUE(closing.handler(closing.userData));
    }
    EXPECT_EQ(closing.letGo, 0);
    delete root;
  }
  QLocale::setDefault(QLocale::c());
}

TEST(EntryPoint, RefusesATableWithoutRootView) {
  KorviModuleBinding binding{};
  binding.size = sizeof binding;
  EXPECT_NE(korvi_module_main(&binding), 0);
  EXPECT_NE(korvi_module_main(nullptr), 0);
}

}  // namespace
}  // namespace korvi
