// Starts engines on the test module and reaches the module's hooks.
#ifndef KORVI_TESTS_ENGINE_ENGINE_FIXTURE_H_
#define KORVI_TESTS_ENGINE_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <functional>
#include <string>
#include <vector>

#include "korvi_engine.h"
#include "test_module.h"

// Relative to the test executable: the engine resolves it there.
inline constexpr const char* kTestModule = "test_modules/test_module.so";
inline constexpr const char* kNoEntryModule = "test_modules/no_entry_module.so";

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record()->entryCalls = 0;
    record()->afterFrameCalls = 0;
    record()->paintsAtAfterFrame = -1;
  }

  void TearDown() override {
    KorviViewControllerDestroy(controller_);
    KorviEngineDestroy(engine_);
  }

  static KorviEngineRef create(const char* module, std::vector<std::string> arguments = {},
                               const char* entrypoint = nullptr) {
    std::vector<const char*> argv;
    for (const std::string& arg : arguments) argv.push_back(arg.c_str());
    KorviEngineProperties properties{};
    properties.assets_path = "data/assets";
    properties.icu_data_path = "data/icudtl.dat";  // missing on purpose
    properties.module_path = module;
    properties.entrypoint = entrypoint;
    properties.entrypoint_argc = static_cast<int>(argv.size());
    properties.entrypoint_argv = argv.empty() ? nullptr : argv.data();
    return KorviEngineCreate(&properties);
  }

  // An engine under a view controller of the given physical size.
  KorviViewControllerRef startController(int width = 320, int height = 200) {
    controller_ = KorviViewControllerCreate(width, height, create(kTestModule));
    return controller_;
  }

  // A symbol of the test module, the same loaded copy the engine runs.
  static void* hook(const char* name) {
    static QLibrary* module = [] {
      // The first engine also makes the application object that the path needs.
      KorviEngineDestroy(create(kTestModule));
      auto* lib = new QLibrary(QCoreApplication::applicationDirPath() + "/" + kTestModule);
      lib->load();
      return lib;
    }();
    void* symbol = reinterpret_cast<void*>(module->resolve(name));
    EXPECT_NE(symbol, nullptr) << name;
    return symbol;
  }

  static TestModuleRecord* record() {
    return reinterpret_cast<TestModuleRecordFn>(hook("test_module_record"))();
  }

  static bool processUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  KorviEngineRef engine_ = nullptr;
  KorviViewControllerRef controller_ = nullptr;
};

#endif  // KORVI_TESTS_ENGINE_ENGINE_FIXTURE_H_
