// The engine: the Qt application object, the loaded UI module, its view, frames,
// plug-in registrars and the messenger, behind the C API of korvi_engine.h.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame_scheduler.h"
#include "korvi_engine.h"
#include "korvi_module.h"
#include "messenger.h"

#if defined(_WIN32)
#  include <windows.h>
#  include <shellscalingapi.h>
#endif

struct KorviPluginRegistrar_ {
  KorviMessenger_* messenger;
};

struct KorviView_ {
  QWidget* widget;
  bool native = false;  // made a native child window (Windows)
};

struct KorviEngine_ {
  std::string assetsPath;
  std::vector<std::string> arguments;
  std::vector<const char*> argv;
  QLibrary module;
  // Deleted by hand before the scheduler and the messenger it uses.
  QWidget* view = nullptr;
  std::unique_ptr<FrameScheduler> frames;
  KorviMessenger_ messenger;
  std::map<std::string, std::unique_ptr<KorviPluginRegistrar_>> registrars;
  KorviModuleBinding binding{};
  bool owned = false;  // by a view controller
  struct {
    KorviVoidCallback callback = nullptr;
    void* userData = nullptr;
    bool scheduled = false;
  } nextFrame;

  ~KorviEngine_() {
    delete view;
    frames.reset();
  }
};

struct KorviViewController_ {
  KorviEngine_* engine;
  KorviView_ view;
};

namespace {

QString fromPath(const KorviPathChar* path) {
  if (!path) return QString();
#if defined(_WIN32)
  return QString::fromWCharArray(path);
#else
  return QString::fromUtf8(path);
#endif
}

// Relative project paths are taken from the executable's folder, not from the
// working directory, so the program starts the same from anywhere.
QString resolve(const KorviPathChar* path) {
  const QString p = fromPath(path);
  if (p.isEmpty() || QDir::isAbsolutePath(p)) return p;
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(p);
}

// The engine owns the application object for the process. Qt keeps pointers to
// argc and argv, so they live as long as it does; it is never deleted, since
// destroying it while a module's statics still refer to Qt is not safe.
bool ensureApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    if (qobject_cast<QApplication*>(existing)) return true;
    std::fprintf(stderr, "korvi_engine: the process has a Qt application without widgets.\n");
    return false;
  }
  static int argc = 1;
  static char name[] = "korvi_engine";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return true;
}

void printMonotonic(const char* what) {
  // steady_clock is CLOCK_MONOTONIC on Linux, the clock the measuring script reads.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(stderr, "korvi_engine: %s at %lld ns\n", what,
               static_cast<long long>(std::chrono::nanoseconds(now).count()));
}

// For start-up measurements: KORVI_TRACE_FIRST_FRAME=1 prints the monotonic
// time of the first reported frame and of the first frame painted after it,
// which is the first one on screen when the runner shows its window then.
void traceFirstFrame(FrameScheduler& frames) {
  static bool done = false;
  if (done || qEnvironmentVariableIsEmpty("KORVI_TRACE_FIRST_FRAME")) return;
  done = true;
  printMonotonic("first frame");
  frames.runAfterNextFrame([] { printMonotonic("first shown frame"); });
}

// The module's view of the messenger: the same object behind its own types.
KorviMessenger_* messengerOf(KorviModuleMessengerRef messenger) {
  return reinterpret_cast<KorviMessenger_*>(messenger);
}

bool moduleSend(KorviModuleMessengerRef messenger, const char* channel, const uint8_t* message,
                size_t size, KorviModuleBinaryReply reply, void* userData) {
  return KorviMessengerSend(reinterpret_cast<KorviMessengerRef>(messengerOf(messenger)), channel,
                            message, size, reply, userData);
}

// Installs a C handler of either side's types; the handler gets the messenger
// and response handle as the side that registered it names them.
template <typename MessengerRef, typename ResponseHandle, typename HandlerFn>
void setChannelHandler(KorviMessenger_* target, MessengerRef messenger, const char* channel,
                       HandlerFn handler, void* userData) {
  if (!target || !channel) return;
  KorviMessenger_::Handler wrapped;
  if (handler) {
    wrapped = [messenger, handler, userData](const uint8_t* message, size_t size,
                                             KorviMessageResponseHandle response) {
      handler(messenger, message, size, reinterpret_cast<ResponseHandle>(response), userData);
    };
  }
  target->setHandler(channel, std::move(wrapped));
}

void moduleSetHandler(KorviModuleMessengerRef messenger, const char* channel,
                      KorviModuleMessageHandler handler, void* userData) {
  setChannelHandler<KorviModuleMessengerRef, KorviModuleResponseHandle>(
      messengerOf(messenger), messenger, channel, handler, userData);
}

void moduleRespond(KorviModuleMessengerRef messenger, KorviModuleResponseHandle response,
                   const uint8_t* data, size_t size) {
  if (messenger)
    messengerOf(messenger)->respond(reinterpret_cast<KorviMessageResponseHandle>(response), data,
                                    size);
}

void moduleScheduleAfterFrame(void* frames, KorviModuleCallback callback, void* userData) {
  auto* scheduler = static_cast<FrameScheduler*>(frames);
  if (!scheduler || !callback) return;
  scheduler->runAfterNextFrame([callback, userData] { callback(userData); });
  scheduler->requestFrame();
}

KorviEngine_* loadModule(const KorviEngineProperties& properties, std::unique_ptr<KorviEngine_> engine) {
  const QString modulePath = resolve(properties.module_path);
  if (modulePath.isEmpty() || !QFileInfo(modulePath).isFile()) {
    std::fprintf(stderr, "korvi_engine: UI module not found: %s\n",
                 qPrintable(QDir::toNativeSeparators(modulePath)));
    return nullptr;
  }
  engine->module.setFileName(modulePath);
  if (!engine->module.load()) {
    std::fprintf(stderr, "korvi_engine: cannot load the UI module: %s\n",
                 qPrintable(engine->module.errorString()));
    return nullptr;
  }
  const char* name = properties.entrypoint && *properties.entrypoint
                         ? properties.entrypoint
                         : KORVI_MODULE_DEFAULT_ENTRYPOINT;
  auto entry = reinterpret_cast<KorviModuleEntrypoint>(engine->module.resolve(name));
  if (!entry) {
    std::fprintf(stderr, "korvi_engine: the UI module has no entry point \"%s\": %s\n", name,
                 qPrintable(QDir::toNativeSeparators(modulePath)));
    engine->module.unload();
    return nullptr;
  }

  engine->assetsPath = resolve(properties.assets_path).toStdString();
  for (int i = 0; i < properties.entrypoint_argc; ++i) {
    const char* arg = properties.entrypoint_argv ? properties.entrypoint_argv[i] : nullptr;
    engine->arguments.emplace_back(arg ? arg : "");
  }
  for (const std::string& arg : engine->arguments) engine->argv.push_back(arg.c_str());

  engine->view = new QWidget;
  engine->view->setObjectName(QStringLiteral("korvi_engine_view"));
  engine->frames = std::make_unique<FrameScheduler>(engine->view);

  KorviModuleBinding& b = engine->binding;
  b.size = sizeof(KorviModuleBinding);
  b.root_view = engine->view;
  b.argc = static_cast<int>(engine->argv.size());
  b.argv = engine->argv.empty() ? nullptr : engine->argv.data();
  b.messenger = reinterpret_cast<KorviModuleMessengerRef>(&engine->messenger);
  b.messenger_send = moduleSend;
  b.messenger_set_message_handler = moduleSetHandler;
  b.messenger_send_response = moduleRespond;
  b.frames = engine->frames.get();
  b.schedule_after_frame = moduleScheduleAfterFrame;
  b.assets_path = engine->assetsPath.c_str();

  const int status = entry(&engine->binding);
  if (status != 0) {
    std::fprintf(stderr, "korvi_engine: the UI module's entry point failed (%d).\n", status);
    return nullptr;
  }
  return engine.release();
}

}  // namespace

extern "C" {

KorviEngineRef KorviEngineCreate(const KorviEngineProperties* properties) {
  if (!properties) {
    std::fprintf(stderr, "korvi_engine: no engine properties given.\n");
    return nullptr;
  }
  if (!ensureApplication()) return nullptr;
  return loadModule(*properties, std::make_unique<KorviEngine_>());
}

void KorviEngineDestroy(KorviEngineRef engine) {
  if (engine && !engine->owned) delete engine;
}

KorviViewControllerRef KorviViewControllerCreate(int width, int height, KorviEngineRef engine) {
  // An engine that a controller already owns stays with it.
  if (!engine || engine->owned || width < 0 || height < 0) {
    std::fprintf(stderr, "Failed to create view controller.\n");
    if (engine && !engine->owned) delete engine;
    return nullptr;
  }
  engine->owned = true;
  auto* controller = new KorviViewController_{engine, KorviView_{engine->view}};
  // The size comes in physical pixels; Qt lays out in logical ones.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  engine->view->resize(static_cast<int>(std::lround(width / ratio)),
                       static_cast<int>(std::lround(height / ratio)));
  return controller;
}

void KorviViewControllerDestroy(KorviViewControllerRef controller) {
  if (!controller) return;
  delete controller->engine;
  delete controller;
}

KorviEngineRef KorviViewControllerGetEngine(KorviViewControllerRef controller) {
  return controller ? controller->engine : nullptr;
}

KorviViewRef KorviViewControllerGetView(KorviViewControllerRef controller) {
  return controller ? &controller->view : nullptr;
}

KorviNativeWindow KorviViewGetNativeWindow(KorviViewRef view) {
  if (!view || !view->widget) return nullptr;
#if defined(_WIN32)
  // A native child that the runner parents into its own window.
  QWidget* widget = view->widget;
  if (!view->native) {
    view->native = true;
    widget->setWindowFlags(Qt::FramelessWindowHint);
    SetWindowLongPtrW(reinterpret_cast<HWND>(widget->winId()), GWL_STYLE,
                      WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    widget->show();
  }
  return reinterpret_cast<HWND>(widget->winId());
#else
  return view->widget;
#endif
}

void KorviViewControllerForceRedraw(KorviViewControllerRef controller) {
  if (controller) controller->engine->frames->requestFrame();
}

bool KorviViewControllerHandleTopLevelWindowProc(KorviViewControllerRef controller,
                                                 KorviNativeWindow window, unsigned int message,
                                                 uintptr_t wparam, intptr_t lparam,
                                                 intptr_t* result) {
  // Qt handles the messages of its own child window; the top level's stay the runner's.
  (void)controller;
  (void)window;
  (void)message;
  (void)wparam;
  (void)lparam;
  (void)result;
  return false;
}

void KorviEngineReloadSystemFonts(KorviEngineRef engine) {
  // Qt follows the system's font list itself; the view only has to lay out anew.
  if (engine && engine->view) {
    QEvent change(QEvent::FontChange);
    QCoreApplication::sendEvent(engine->view, &change);
    engine->view->update();
  }
}

void KorviEngineSetNextFrameCallback(KorviEngineRef engine, KorviVoidCallback callback,
                                     void* userData) {
  if (!engine) return;
  // One slot: a later registration replaces an earlier one that has not run.
  engine->nextFrame.callback = callback;
  engine->nextFrame.userData = userData;
  if (!callback || engine->nextFrame.scheduled) return;
  engine->nextFrame.scheduled = true;
  engine->frames->runAfterNextFrame([engine] {
    traceFirstFrame(*engine->frames);
    auto& slot = engine->nextFrame;
    slot.scheduled = false;
    KorviVoidCallback due = slot.callback;
    void* data = slot.userData;
    slot.callback = nullptr;
    slot.userData = nullptr;
    if (due) due(data);
  });
}

KorviPluginRegistrarRef KorviEngineGetPluginRegistrar(KorviEngineRef engine,
                                                      const char* pluginName) {
  if (!engine || !pluginName) return nullptr;
  auto& registrar = engine->registrars[pluginName];
  if (!registrar) registrar = std::make_unique<KorviPluginRegistrar_>(KorviPluginRegistrar_{&engine->messenger});
  return registrar.get();
}

uint32_t KorviGetDpiForMonitor(void* monitor) {
#if defined(_WIN32)
  UINT x = 96, y = 96;
  if (monitor && GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) == S_OK)
    return x;
  return 96;
#else
  if (!ensureApplication()) return 96;
  const QList<QScreen*> screens = QGuiApplication::screens();
  const auto index = reinterpret_cast<intptr_t>(monitor);
  const QScreen* screen = monitor && index >= 0 && index < screens.size()
                              ? screens.at(static_cast<qsizetype>(index))
                              : QGuiApplication::primaryScreen();
  if (!screen) return 96;
  return static_cast<uint32_t>(std::lround(screen->logicalDotsPerInch()));
#endif
}

KorviMessengerRef KorviPluginRegistrarGetMessenger(KorviPluginRegistrarRef registrar) {
  return registrar ? registrar->messenger : nullptr;
}

void KorviMessengerSetMessageHandler(KorviMessengerRef messenger, const char* channel,
                                     KorviMessageHandler handler, void* userData) {
  setChannelHandler<KorviMessengerRef, KorviMessageResponseHandle>(messenger, messenger, channel,
                                                                   handler, userData);
}

void KorviMessengerSendResponse(KorviMessengerRef messenger, KorviMessageResponseHandle response,
                                const uint8_t* data, size_t dataSize) {
  if (messenger) messenger->respond(response, data, dataSize);
}

bool KorviMessengerSend(KorviMessengerRef messenger, const char* channel, const uint8_t* message,
                        size_t messageSize, KorviBinaryReply reply, void* userData) {
  if (!messenger || !channel) {
    if (reply) reply(nullptr, 0, userData);
    return false;
  }
  return messenger->send(channel, message, messageSize, reply, userData);
}

}  // extern "C"
