/*
 * Exercises the engine's C interface against a test module loaded as a shared library. Creating an
 * engine runs a module entry point and hands it a binding, each failure prints a line on standard
 * error, and a view controller takes ownership of its engine and view. Further tests cover
 * next-frame and after-frame callbacks, messenger channels in both directions, plugin registrars
 * with their destruction handlers, and the DPI and top-level message queries. record() reads what
 * the module saw, and processUntil pumps Qt events until a condition holds or time runs out. When
 * ownership moves to a controller, engine_ is cleared so TearDown does not destroy that engine
 * twice.
 */
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "korvi_codec.h"

using namespace korvi::codec;

namespace {

// The view's native window is treated as the QWidget that the controller created.
QWidget* widgetOf(KorviViewControllerRef controller) {
  return static_cast<QWidget*>(KorviViewGetNativeWindow(KorviViewControllerGetView(controller)));
}

// A plain function callback that counts its calls through the int its data pointer names.
void countCall(void* counter) { ++*static_cast<int*>(counter); }

}  // namespace

TEST_F(EngineTest, RunsTheDefaultEntryPointOnceWithTheBinding) {
  // The arguments include spaces and non-ASCII UTF-8 bytes, to show they reach the module
  // unchanged and in order.
  engine_ = create(kTestModule, {"wort", "zwei Worte", "\xc3\xa4"});
  ASSERT_NE(engine_, nullptr);
  TestModuleRecord* r = record();
  EXPECT_EQ(r->entryCalls, 1);
  EXPECT_EQ(r->entryName, KORVI_MODULE_DEFAULT_ENTRYPOINT);
  EXPECT_EQ(r->binding.size, sizeof(KorviModuleBinding));
  EXPECT_EQ(r->arguments, (std::vector<std::string>{"wort", "zwei Worte", "\xc3\xa4"}));
  // The relative assets path from the properties reaches the module as an absolute path that keeps
  // its tail.
  EXPECT_TRUE(QDir::isAbsolutePath(QString::fromUtf8(r->binding.assets_path)));
  EXPECT_TRUE(QString::fromUtf8(r->binding.assets_path).endsWith("data/assets"));
  for (auto* fn : {reinterpret_cast<void*>(r->binding.messenger_send),
                   reinterpret_cast<void*>(r->binding.messenger_set_message_handler),
                   reinterpret_cast<void*>(r->binding.messenger_send_response),
                   reinterpret_cast<void*>(r->binding.schedule_after_frame)})
    EXPECT_NE(fn, nullptr);

  // The view the module filled is the view the controller hands out.
  controller_ = KorviViewControllerCreate(300, 150, std::exchange(engine_, nullptr));
  // std::exchange moved the engine into the controller, so TearDown sees engine_ as null and does
  // not destroy it a second time.
  ASSERT_NE(controller_, nullptr);
  EXPECT_EQ(widgetOf(controller_), r->binding.root_view);
  // Attaching the engine to a controller does not run the entry point again.
  EXPECT_EQ(r->entryCalls, 1);
}

TEST_F(EngineTest, NoArgumentsGiveAnEmptyList) {
  engine_ = create(kTestModule);
  ASSERT_NE(engine_, nullptr);
  // With no arguments the fixture passes a null argv, and the module sees a zero count and a null
  // pointer.
  EXPECT_EQ(record()->binding.argc, 0);
  EXPECT_EQ(record()->binding.argv, nullptr);
}

TEST_F(EngineTest, RunsANamedEntryPoint) {
  engine_ = create(kTestModule, {}, "test_module_named_entry");
  ASSERT_NE(engine_, nullptr);
  EXPECT_EQ(record()->entryName, "test_module_named_entry");
}

TEST_F(EngineTest, FailsWithALineOnStandardError) {
  struct Case {
    const char* module;
    const char* entrypoint;
    std::vector<std::string> arguments;
    const char* message;
  };
  // An empty module path is reported like a missing file. TEST_MODULE_FAIL_ARGUMENT makes the
  // entry point fail, and its code appears in the message.
  const Case cases[] = {
      {"test_modules/missing.so", nullptr, {}, "UI module not found"},
      {"", nullptr, {}, "UI module not found"},
      {kNoEntryModule, nullptr, {}, "no entry point \"korvi_module_main\""},
      {kTestModule, "no_such_entry", {}, "no entry point \"no_such_entry\""},
      {kTestModule, nullptr, {TEST_MODULE_FAIL_ARGUMENT}, "entry point failed (7)"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    KorviEngineRef engine = create(c.module, c.arguments, c.entrypoint);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(engine, nullptr) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // Each message ends with a newline, so it forms a whole line.
    EXPECT_EQ(err.back(), '\n');
    KorviEngineDestroy(engine);
  }
  testing::internal::CaptureStderr();
  // Null properties are refused with a message whose text is not checked.
  EXPECT_EQ(KorviEngineCreate(nullptr), nullptr);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(EngineTest, ViewControllerFailures) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(KorviViewControllerCreate(100, 100, nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create view controller.\n");

  // A refused engine is destroyed with its view.
  KorviEngineRef engine = create(kTestModule);
  // The QPointer becomes null once the root view is deleted, which shows the refused engine took
  // its view with it.
  QPointer<QWidget> view = static_cast<QWidget*>(record()->binding.root_view);
  testing::internal::CaptureStderr();
  // A negative width is refused, and the engine passed in is destroyed rather than handed back.
  EXPECT_EQ(KorviViewControllerCreate(-1, 100, engine), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create view controller.\n");
  EXPECT_TRUE(view.isNull());

  // An engine already owned stays with its controller.
  ASSERT_NE(startController(), nullptr);
  KorviEngineRef owned = KorviViewControllerGetEngine(controller_);
  testing::internal::CaptureStderr();
  // Passing an engine that a controller already owns is refused, and the engine is not taken from
  // its owner.
  EXPECT_EQ(KorviViewControllerCreate(10, 10, owned), nullptr);
  // The captured text is read only to end the capture.
  testing::internal::GetCapturedStderr();
  KorviEngineDestroy(owned);  // ignored: the controller owns it
  EXPECT_EQ(KorviViewControllerGetEngine(controller_), owned);
  EXPECT_NE(widgetOf(controller_), nullptr);
}

TEST_F(EngineTest, DestroyingTheControllerDestroysViewAndEngine) {
  ASSERT_NE(startController(640, 480), nullptr);
  QPointer<QWidget> view = widgetOf(controller_);
  QPointer<QWidget> content = view->findChild<QWidget*>();
  ASSERT_FALSE(content.isNull());
  const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  // The controller size is in physical pixels, while the widget is in logical pixels: each side is
  // divided by the primary screen's ratio and rounded.
  EXPECT_EQ(view->size(), QSize(std::lround(640 / ratio), std::lround(480 / ratio)));
  KorviViewControllerDestroy(std::exchange(controller_, nullptr));
  // Destroying the controller deletes both the view and its child content widget.
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(content.isNull());
}

// ---- Frames ----

TEST_F(EngineTest, NextFrameCallbackRunsOnceAfterAHiddenFrameWasRendered) {
  ASSERT_NE(startController(), nullptr);
  int calls = 0;
  KorviEngineSetNextFrameCallback(KorviViewControllerGetEngine(controller_), countCall, &calls);
  // No frame asked for: nothing runs.
  processUntil([&] { return calls > 0; }, 200);
  // Setting the callback does not request a frame, so after 200 ms it still has not run.
  EXPECT_EQ(calls, 0);

  const int paintsBefore = record()->paints;
  // A forced redraw renders a frame even though the view was never shown, and the paint count
  // rises before the callback runs.
  KorviViewControllerForceRedraw(controller_);
  ASSERT_TRUE(processUntil([&] { return calls > 0; }));
  EXPECT_GT(record()->paints, paintsBefore);

  KorviViewControllerForceRedraw(controller_);
  processUntil([] { return false; }, 200);
  // The callback runs only once: a second frame does not run it again.
  EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, NextFrameCallbackRunsAfterTheShownViewPainted) {
  ASSERT_NE(startController(), nullptr);
  QWidget* view = widgetOf(controller_);
  view->show();
  // The wait ends once the native window is exposed. The next 100 ms let the first paints finish,
  // so they are not taken for the requested frame.
  ASSERT_TRUE(processUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
  processUntil([] { return false; }, 100);

  struct Seen {
    int calls = 0;
    int paints = 0;
  } seen;
  KorviEngineSetNextFrameCallback(
      KorviViewControllerGetEngine(controller_),
      [](void* data) {
        auto* s = static_cast<Seen*>(data);
        ++s->calls;
        // Stores the paint count seen when the callback runs, which is compared later with the
        // count before the redraw.
        s->paints = record()->paints;
      },
      &seen);
  // A grab paints the widgets but is no frame.
  view->grab();
  processUntil([&] { return seen.calls > 0; }, 100);
  // A grab paints without producing a frame, so the callback is still pending.
  EXPECT_EQ(seen.calls, 0);

  const int paintsBefore = record()->paints;
  KorviViewControllerForceRedraw(controller_);
  ASSERT_TRUE(processUntil([&] { return seen.calls > 0; }));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_GT(seen.paints, paintsBefore);
}

TEST_F(EngineTest, ALaterNextFrameCallbackReplacesAnEarlierOne) {
  ASSERT_NE(startController(), nullptr);
  KorviEngineRef engine = KorviViewControllerGetEngine(controller_);
  int first = 0, second = 0;
  KorviEngineSetNextFrameCallback(engine, countCall, &first);
  KorviEngineSetNextFrameCallback(engine, countCall, &second);
  KorviViewControllerForceRedraw(controller_);
  ASSERT_TRUE(processUntil([&] { return second > 0; }));
  // Only the last callback set is kept, and the first one was dropped without running.
  EXPECT_EQ(first, 0);
}

TEST_F(EngineTest, ModuleAfterFrameCallbackAsksForAFrameAndRunsAfterIt) {
  ASSERT_NE(startController(), nullptr);
  QWidget* view = widgetOf(controller_);
  // Runs once with the view hidden and once with it shown.
  for (bool shown : {false, true}) {
    if (shown) {
      view->show();
      ASSERT_TRUE(processUntil([&] { return view->windowHandle()->isExposed(); }));
      processUntil([] { return false; }, 100);
    }
    const int calls = record()->afterFrameCalls;
    const int paintsBefore = record()->paints;
    // The module schedules its after-frame callback through the binding, and this alone leads to a
    // frame.
    reinterpret_cast<TestModuleScheduleFn>(hook("test_module_schedule_after_frame"))();
    ASSERT_TRUE(processUntil([&] { return record()->afterFrameCalls > calls; })) << shown;
    EXPECT_EQ(record()->afterFrameCalls, calls + 1);
    // paintsAtAfterFrame starts at -1 from SetUp. It exceeds the earlier count only if the
    // callback ran after painting.
    EXPECT_GT(record()->paintsAtAfterFrame, paintsBefore) << shown;
  }
}

TEST_F(EngineTest, ACallbackMayDestroyTheEngineThatRunsIt) {
  ASSERT_NE(startController(), nullptr);
  KorviEngineSetNextFrameCallback(
      KorviViewControllerGetEngine(controller_),
      [](void* controller) {
        // The callback destroys the controller and clears controller_ through the pointer it was
        // given, so TearDown then receives null.
        KorviViewControllerDestroy(std::exchange(*static_cast<KorviViewControllerRef*>(controller),
                                                 nullptr));
      },
      &controller_);
  const int calls = record()->afterFrameCalls;
  // Scheduling the module's after-frame callback brings the frame whose next-frame callback
  // destroys everything.
  reinterpret_cast<TestModuleScheduleFn>(hook("test_module_schedule_after_frame"))();
  ASSERT_TRUE(processUntil([&] { return controller_ == nullptr; }));
  // An extra 100 ms give any late module callback the chance to run.
  processUntil([] { return false; }, 100);
  // The module's callback of that frame went with its engine.
  EXPECT_EQ(record()->afterFrameCalls, calls);
}

// ---- Messenger ----

TEST_F(EngineTest, MethodCallRoundTripsThroughTheModulesChannel) {
  engine_ = create(kTestModule);
  KorviMessengerRef messenger =
      KorviPluginRegistrarGetMessenger(KorviEngineGetPluginRegistrar(engine_, "test"));
  const Value argument(Map{{"fileName", "/x/y.png"}, {"n", 3}, {"list", List{1.5, true, nullptr}}});
  const Bytes call = encodeMethodCall({"writeImage", argument});
  struct Reply {
    int calls = 0;
    Bytes bytes;
  } reply;
  EXPECT_TRUE(KorviMessengerSend(
      messenger, TEST_MODULE_ECHO_CHANNEL, call.data(), call.size(),
      [](const uint8_t* data, size_t size, void* r) {
        auto* out = static_cast<Reply*>(r);
        ++out->calls;
        out->bytes.assign(data, data + size);
      },
      &reply));
  // The reply callback has already run once by the time Send returns.
  ASSERT_EQ(reply.calls, 1);
  const auto decoded = decodeReply(reply.bytes.data(), reply.bytes.size());
  ASSERT_TRUE(decoded && !decoded->isError());
  // The echo channel sends back the decoded method and argument, so maps, lists, doubles, booleans
  // and null survive both directions.
  EXPECT_EQ(decoded->result, Value(Map{{"method", "writeImage"}, {"argument", argument}}));
}

TEST_F(EngineTest, ModuleReachesAChannelOfThePlugInSide) {
  engine_ = create(kTestModule);
  KorviMessengerRef messenger =
      KorviPluginRegistrarGetMessenger(KorviEngineGetPluginRegistrar(engine_, "plugin"));
  KorviMessengerSetMessageHandler(
      messenger, "test/plugin",
      [](KorviMessengerRef m, const uint8_t* message, size_t size, KorviMessageResponseHandle response,
         void*) {
        const auto call = decodeMethodCall(message, size);
        // The plug-in side answers every call with an error whose message is the called method, or
        // "?" when the call does not decode.
        const Bytes reply = encodeError("oops", call ? call->method : "?", 42);
        KorviMessengerSendResponse(m, response, reply.data(), reply.size());
      },
      nullptr);
  auto send = reinterpret_cast<TestModuleSendFn>(hook("test_module_send"));
  const Bytes call = encodeMethodCall({"doIt", nullptr});
  // The module's send returns true once a handler has answered, and the reply bytes are stored in
  // the record.
  EXPECT_TRUE(send("test/plugin", call.data(), call.size()));
  ASSERT_TRUE(record()->replied);
  const auto reply = decodeReply(record()->lastReply.data(), record()->lastReply.size());
  ASSERT_TRUE(reply && reply->isError());
  EXPECT_EQ(reply->error->code, "oops");
  EXPECT_EQ(reply->error->message, "doIt");
  EXPECT_EQ(reply->error->details, Value(42));

  // Without a handler the reply comes empty, and removing one takes the channel away.
  KorviMessengerSetMessageHandler(messenger, "test/plugin", nullptr, nullptr);
  // After the handler is removed, send reports false, yet the module still gets a reply that holds
  // no bytes.
  EXPECT_FALSE(send("test/plugin", call.data(), call.size()));
  EXPECT_TRUE(record()->replied);
  EXPECT_TRUE(record()->lastReply.empty());
}

TEST_F(EngineTest, AResponseCountsOnceOnly) {
  engine_ = create(kTestModule);
  KorviMessengerRef messenger =
      KorviPluginRegistrarGetMessenger(KorviEngineGetPluginRegistrar(engine_, "test"));
  struct Held {
    KorviMessengerRef messenger;
    KorviMessageResponseHandle response = nullptr;
  } held{messenger};
  KorviMessengerSetMessageHandler(
      messenger, "later",
      [](KorviMessengerRef, const uint8_t*, size_t, KorviMessageResponseHandle response, void* h) {
        // The handler only keeps the response handle, so the answer is deferred.
        static_cast<Held*>(h)->response = response;
      },
      &held);
  int replies = 0;
  // An empty message with null data is sent, and the reply callback counts the answers it gets.
  KorviMessengerSend(messenger, "later", nullptr, 0, [](const uint8_t*, size_t, void* n) { ++*static_cast<int*>(n); },
                     &replies);
  EXPECT_EQ(replies, 0);  // answered later, not by the send
  const uint8_t byte = 1;
  KorviMessengerSendResponse(messenger, held.response, &byte, 1);
  testing::internal::CaptureStderr();
  // A second response on the same handle is refused with a message on standard error and never
  // reaches the sender, so the count stays at 1.
  KorviMessengerSendResponse(messenger, held.response, &byte, 1);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
  EXPECT_EQ(replies, 1);
}

TEST_F(EngineTest, RegistrarsAreKeptByNameAndShareTheMessenger) {
  engine_ = create(kTestModule);
  KorviPluginRegistrarRef a = KorviEngineGetPluginRegistrar(engine_, "a");
  // Asking again with the same name returns the registrar already made.
  EXPECT_EQ(KorviEngineGetPluginRegistrar(engine_, "a"), a);
  KorviPluginRegistrarRef b = KorviEngineGetPluginRegistrar(engine_, "b");
  EXPECT_NE(a, b);
  EXPECT_EQ(KorviPluginRegistrarGetMessenger(a), KorviPluginRegistrarGetMessenger(b));
  // Every registrar shares the one messenger that the module received in its binding.
  EXPECT_EQ(reinterpret_cast<void*>(KorviPluginRegistrarGetMessenger(a)),
            reinterpret_cast<void*>(record()->binding.messenger));
}

// Each registrar's handler runs once as its engine goes, while the view is still
// there; a replaced or removed handler does not run.
TEST_F(EngineTest, DestructionHandlersRunOnceWhileTheViewIsThere) {
  // These are static because the handlers are captureless lambdas turned into plain function
  // pointers, and those can reach only static state.
  static std::vector<std::pair<KorviPluginRegistrarRef, bool>> calls;
  static QPointer<QWidget> view;
  calls.clear();
  ASSERT_NE(startController(), nullptr);
  view = widgetOf(controller_);
  KorviEngineRef engine = KorviViewControllerGetEngine(controller_);
  KorviPluginRegistrarRef kept = KorviEngineGetPluginRegistrar(engine, "kept");
  KorviPluginRegistrarRef replaced = KorviEngineGetPluginRegistrar(engine, "replaced");
  KorviPluginRegistrarRef removed = KorviEngineGetPluginRegistrar(engine, "removed");
  // Each call records the registrar and whether the view still existed at that moment.
  const auto note = [](KorviPluginRegistrarRef r) { calls.emplace_back(r, !view.isNull()); };
  KorviPluginRegistrarSetDestructionHandler(kept, note);
  // This handler is replaced before destruction, so FAIL would report it if it still ran.
  KorviPluginRegistrarSetDestructionHandler(replaced, [](KorviPluginRegistrarRef) { FAIL(); });
  KorviPluginRegistrarSetDestructionHandler(replaced, note);
  KorviPluginRegistrarSetDestructionHandler(removed, note);
  // Setting null removes the handler, so this registrar must not appear in calls.
  KorviPluginRegistrarSetDestructionHandler(removed, nullptr);
  KorviPluginRegistrarSetDestructionHandler(nullptr, note);  // ignored
  EXPECT_TRUE(calls.empty());

  KorviViewControllerDestroy(std::exchange(controller_, nullptr));
  std::vector<std::pair<KorviPluginRegistrarRef, bool>> expected{{kept, true}, {replaced, true}};
  // Both vectors are sorted before the comparison, so the order in which the handlers ran does not
  // matter.
  std::sort(calls.begin(), calls.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(calls, expected);
}

TEST_F(EngineTest, DpiOfAMonitor) {
  engine_ = create(kTestModule);
  const auto primary =
      static_cast<uint32_t>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
  // Any monitor handle, null or arbitrary, gives the primary screen's logical DPI rounded to an
  // integer.
  EXPECT_EQ(KorviGetDpiForMonitor(nullptr), primary);
  EXPECT_EQ(KorviGetDpiForMonitor(reinterpret_cast<void*>(intptr_t{999})), primary);
}

TEST_F(EngineTest, TopLevelMessagesAreNotTakenOnLinux) {
  ASSERT_NE(startController(), nullptr);
  intptr_t result = 5;
  // The message is not taken, and the result value stays as it was.
  EXPECT_FALSE(KorviViewControllerHandleTopLevelWindowProc(controller_, nullptr, 0x0005, 0, 0, &result));
  EXPECT_EQ(result, 5);
}
