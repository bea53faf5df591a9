// What the test module records, read by the tests through its exported hooks.
#ifndef KORVI_TESTS_ENGINE_TEST_MODULE_H_
#define KORVI_TESTS_ENGINE_TEST_MODULE_H_

#include <string>
#include <vector>

#include "korvi_module.h"

struct TestModuleRecord {
  int entryCalls = 0;
  std::string entryName;  // which entry point ran last
  KorviModuleBinding binding{};
  std::vector<std::string> arguments;
  int paints = 0;           // paint events of the module's widget
  int afterFrameCalls = 0;  // runs of the after-frame callback
  int paintsAtAfterFrame = -1;
  std::vector<uint8_t> lastReply;
  bool replied = false;
  bool holdClose = false;  // the close handler's answer is "not yet"
  int closeRequests = 0;
};

// The hooks the module exports besides its entry points.
using TestModuleRecordFn = TestModuleRecord* (*)();
using TestModuleScheduleFn = void (*)();
using TestModuleLetCloseFn = void (*)();
using TestModuleSendFn = bool (*)(const char* channel, const uint8_t* data, size_t size);

// The channel on which the module answers a call with {"method", "argument"}.
#define TEST_MODULE_ECHO_CHANNEL "test/echo"
// An argument that makes the entry point fail.
#define TEST_MODULE_FAIL_ARGUMENT "--fail"

#endif  // KORVI_TESTS_ENGINE_TEST_MODULE_H_
