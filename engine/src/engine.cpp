// The engine: the Qt application object, the loaded UI module, its view, frames,
// plug-in registrars and the messenger, behind the C API of korvi_engine.h.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
  KorviPluginRegistrarDestructionHandler onDestroy = nullptr;
};

struct KorviView_ {
  QWidget* widget;
  KorviEngine_* engine;
};

#if defined(_WIN32)
// The view's place in the runner's window: a plain child window of the engine's
// (the host), which the runner parents into its top-level window and sizes to its
// client area. Qt's window is a real child of the host, which Qt knows as a
// foreign window, so Qt never takes the view for a top-level window.
struct KorviNativeHost {
  HWND parking = nullptr;  // hidden top-level that holds the host until it is embedded
  HWND host = nullptr;
  QWindow* foreign = nullptr;
  int width = 0;  // physical pixels
  int height = 0;

  HWND view(QWidget* widget) const {
    return widget && widget->windowHandle() ? reinterpret_cast<HWND>(widget->winId()) : nullptr;
  }
  void release() {
    delete foreign;
    foreign = nullptr;
    if (host && IsWindow(host)) DestroyWindow(host);
    if (parking && IsWindow(parking)) DestroyWindow(parking);
    host = parking = nullptr;
  }
};
#endif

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
#if defined(_WIN32)
  KorviNativeHost native;
#endif
  struct {
    KorviVoidCallback callback = nullptr;
    void* userData = nullptr;
    bool scheduled = false;
  } nextFrame;
  // The module's say on closing the window.
  struct {
    KorviModuleCloseHandler handler = nullptr;
    void* userData = nullptr;
    bool approved = false;  // the next close goes through without asking
#if defined(_WIN32)
    HWND window = nullptr;
#else
    QPointer<QWidget> window;
#endif
  } closing;

  ~KorviEngine_() {
    for (auto& [name, registrar] : registrars)
      if (auto handler = std::exchange(registrar->onDestroy, nullptr)) handler(registrar.get());
    delete view;
#if defined(_WIN32)
    // After the view: the foreign window is its window's parent.
    native.release();
#endif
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

#if defined(_WIN32)
// Qt's own handler writes to standard error in the ANSI code page: its lines go
// out in UTF-8 like all others. Without a standard error they go to the
// debugger, as Qt's would.
void writeQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString line = qFormatLogMessage(type, context, message);
  if (line.isNull()) return;
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) {
    OutputDebugStringW(reinterpret_cast<const wchar_t*>((line + u'\n').utf16()));
    return;
  }
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  std::fflush(stderr);
}
#endif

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
#if defined(_WIN32)
  // Text is shaped and drawn by FreeType as on Linux, so that widths, line breaks
  // and exports are the same on both systems.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
  new QApplication(argc, argv);
#if defined(_WIN32)
  qInstallMessageHandler(writeQtMessage);
#endif
  return true;
}

#if defined(_WIN32)
constexpr wchar_t kHostClass[] = L"KorviEngineViewHost";
// Posted to the host: fit Qt's window to it again once a DPI change is through.
constexpr UINT kRefit = WM_APP + 1;

void fitViewToHost(HWND host, HWND view) {
  RECT client{};
  if (!view || !GetClientRect(host, &client)) return;
  SetWindowPos(view, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Qt repaints a grown window a turn of the event loop later, after its
// layout; until then the strips it gained show nothing at all. They get the
// screen colour of the view's content at once.
void fillUncovered(const KorviEngine_& engine, HWND view, const RECT& before) {
  RECT after{};
  if (!GetClientRect(view, &after)) return;
  if (after.right <= before.right && after.bottom <= before.bottom) return;
  const QWidget* content =
      engine.view->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  const QColor colour = (content ? content : engine.view)->palette().color(QPalette::Window);
  HDC dc = GetDC(view);
  if (!dc) return;
  HBRUSH brush = CreateSolidBrush(RGB(colour.red(), colour.green(), colour.blue()));
  const RECT right{before.right, 0, after.right, after.bottom};
  const RECT below{0, before.bottom, after.right, after.bottom};
  if (right.right > right.left) FillRect(dc, &right, brush);
  if (below.bottom > below.top) FillRect(dc, &below, brush);
  DeleteObject(brush);
  ReleaseDC(view, dc);
}

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* engine = reinterpret_cast<KorviEngine_*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  HWND view = engine && window == engine->native.host ? engine->native.view(engine->view) : nullptr;
  switch (message) {
    case WM_SIZE:
      // The runner sizes the host in physical pixels; Qt's window follows.
      if (view) {
        RECT before{};
        GetClientRect(view, &before);
        SetWindowPos(view, nullptr, 0, 0, LOWORD(lparam), HIWORD(lparam),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        fillUncovered(*engine, view, before);
      }
      return 0;
    case WM_SETFOCUS:
      if (view) SetFocus(view);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // Qt's window covers all of it
    case WM_DPICHANGED_AFTERPARENT:
    case kRefit:
      fitViewToHost(window, view);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool registerHostClass() {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kHostClass;
    return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// Makes the host and puts Qt's window into it; the view is shown inside the
// (hidden) parking window, so Qt's window is a child before it is ever visible.
HWND embedView(KorviEngine_& engine) {
  KorviNativeHost& native = engine.native;
  if (native.host) return native.host;
  if (!registerHostClass()) return nullptr;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  native.parking = CreateWindowExW(0, kHostClass, L"", WS_POPUP, 0, 0, native.width,
                                   native.height, nullptr, nullptr, instance, nullptr);
  native.host = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                native.width, native.height, native.parking, nullptr, instance,
                                nullptr);
  if (!native.parking || !native.host) {
    native.release();
    return nullptr;
  }
  QWidget* widget = engine.view;
  widget->setWindowFlags(Qt::FramelessWindowHint);
  widget->winId();
  native.foreign = QWindow::fromWinId(reinterpret_cast<WId>(native.host));
  widget->windowHandle()->setParent(native.foreign);
  widget->show();
  SetWindowLongPtrW(native.host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&engine));
  fitViewToHost(native.host, native.view(widget));
  return native.host;
}

// A runner shows its window when the first frame is done, which is rendered
// offscreen while the window is hidden; Qt paints the window only when the
// system asks it to, later, and until then the client area would show whatever
// lay beneath. The offscreen frame, the same picture, goes into the window at
// once instead.
void presentOffscreenFrame(KorviEngine_& engine) {
  HWND view = engine.native.view(engine.view);
  const QImage& frame = engine.frames->offscreenFrame();
  if (!view || frame.isNull() || !IsWindowVisible(view)) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = frame.width();
  info.bmiHeader.biHeight = -frame.height();  // top-down, as QImage holds its rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (HDC dc = GetDC(view)) {
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(frame.width()),
                      static_cast<DWORD>(frame.height()), 0, 0, 0,
                      static_cast<UINT>(frame.height()), frame.constBits(), &info,
                      DIB_RGB_COLORS);
    ReleaseDC(view, dc);
  }
}

// System-wide notices go to top-level windows only; Qt's window is a child and
// hears of them from here.
bool isForwardedToView(UINT message) {
  switch (message) {
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_FONTCHANGE:
      return true;
    default:
      return false;
  }
}
#endif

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

void moduleSetCloseHandler(void* closing, KorviModuleCloseHandler handler, void* userData) {
  auto* engine = static_cast<KorviEngine_*>(closing);
  if (!engine) return;
  engine->closing.handler = handler;
  engine->closing.userData = userData;
}

// Posted, never direct: the module may call this from code that runs inside its
// view, which the close destroys.
void moduleCloseWindow(void* closing) {
  auto* engine = static_cast<KorviEngine_*>(closing);
  if (!engine || !engine->closing.window) return;
  engine->closing.approved = true;
#if defined(_WIN32)
  PostMessageW(engine->closing.window, WM_CLOSE, 0, 0);
#else
  QWidget* window = engine->closing.window;
  QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
#endif
}

// True when the window may close now; otherwise the module holds the close.
bool offerClose(KorviEngine_& engine, KorviNativeWindow window) {
  auto& closing = engine.closing;
  if (std::exchange(closing.approved, false) || !closing.handler) return true;
#if defined(_WIN32)
  closing.window = static_cast<HWND>(window);
#else
  closing.window = static_cast<QWidget*>(window);
#endif
  return closing.handler(closing.userData);
}

// Paths and Qt's texts go out as UTF-8, like every other line: qPrintable would
// give the ANSI code page on Windows.
KorviEngine_* loadModule(const KorviEngineProperties& properties, std::unique_ptr<KorviEngine_> engine) {
  const QString modulePath = resolve(properties.module_path);
  if (modulePath.isEmpty() || !QFileInfo(modulePath).isFile()) {
    std::fprintf(stderr, "korvi_engine: UI module not found: %s\n",
                 QDir::toNativeSeparators(modulePath).toUtf8().constData());
    return nullptr;
  }
  engine->module.setFileName(modulePath);
  if (!engine->module.load()) {
    std::fprintf(stderr, "korvi_engine: cannot load the UI module: %s\n",
                 engine->module.errorString().toUtf8().constData());
    return nullptr;
  }
  const char* name = properties.entrypoint && *properties.entrypoint
                         ? properties.entrypoint
                         : KORVI_MODULE_DEFAULT_ENTRYPOINT;
  auto entry = reinterpret_cast<KorviModuleEntrypoint>(engine->module.resolve(name));
  if (!entry) {
    std::fprintf(stderr, "korvi_engine: the UI module has no entry point \"%s\": %s\n", name,
                 QDir::toNativeSeparators(modulePath).toUtf8().constData());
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
  b.closing = engine.get();
  b.set_close_handler = moduleSetCloseHandler;
  b.close_window = moduleCloseWindow;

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
  auto* controller = new KorviViewController_{engine, KorviView_{engine->view, engine}};
#if defined(_WIN32)
  engine->native.width = width;
  engine->native.height = height;
#endif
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
  return view->engine ? embedView(*view->engine) : nullptr;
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
  // Qt handles the messages of its own window; the top level's stay the runner's,
  // and a few of them are passed on to Qt as well.
  (void)window;
  (void)result;
#if defined(_WIN32)
  if (!controller) return false;
  KorviEngine_& engine = *controller->engine;
  if (message == WM_CLOSE) {
    // A held close is answered here, so the runner's default handling does not
    // destroy the window.
    if (offerClose(engine, window)) return false;
    if (result) *result = 0;
    return true;
  }
  HWND view = engine.native.view(engine.view);
  if (!view) return false;
  if (isForwardedToView(message)) {
    SendMessageW(view, message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam));
  } else if (message == WM_DPICHANGED && engine.native.host) {
    // Once the runner has taken the new rectangle: Qt takes the new DPI of its
    // window (a second notice is harmless, it scales by the change), then the
    // host fits it to the new client area.
    PostMessageW(view, WM_DPICHANGED_AFTERPARENT, 0, 0);
    PostMessageW(engine.native.host, kRefit, 0, 0);
  }
#else
  (void)controller;
  (void)message;
  (void)wparam;
  (void)lparam;
#endif
  return false;
}

bool KorviViewControllerRequestClose(KorviViewControllerRef controller, KorviNativeWindow window) {
  return !controller || offerClose(*controller->engine, window);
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
    if (!due) return;
    // The callback may destroy the engine.
    QPointer<FrameScheduler> alive(engine->frames.get());
    due(data);
#if defined(_WIN32)
    if (alive) presentOffscreenFrame(*engine);
#endif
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
  // No per-monitor answer: the system's DPI.
  if (HDC screen = GetDC(nullptr)) {
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    if (dpi > 0) return static_cast<uint32_t>(dpi);
  }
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

void KorviPluginRegistrarSetDestructionHandler(KorviPluginRegistrarRef registrar,
                                               KorviPluginRegistrarDestructionHandler callback) {
  if (registrar) registrar->onDestroy = callback;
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
