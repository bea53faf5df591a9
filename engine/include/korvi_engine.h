// The UI engine host library's C API: what a runner needs to start the editor
// module and embed its view. Plain C so that any runner (Win32, Linux) can use it.
#ifndef KORVI_ENGINE_H_
#define KORVI_ENGINE_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  ifdef KORVI_ENGINE_BUILDING
#    define KORVI_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define KORVI_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define KORVI_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Paths are the platform's native strings: UTF-16 on Windows, UTF-8 elsewhere.
#if defined(_WIN32)
typedef wchar_t KorviPathChar;
#else
typedef char KorviPathChar;
#endif

typedef struct KorviEngine_* KorviEngineRef;
typedef struct KorviViewController_* KorviViewControllerRef;
typedef struct KorviView_* KorviViewRef;
typedef struct KorviPluginRegistrar_* KorviPluginRegistrarRef;
typedef struct KorviMessenger_* KorviMessengerRef;
typedef struct KorviMessageResponseHandle_* KorviMessageResponseHandle;

// A native window handle: an HWND on Windows, a QWidget* elsewhere.
typedef void* KorviNativeWindow;

typedef struct {
  const KorviPathChar* assets_path;    // folder of the engine's assets
  const KorviPathChar* icu_data_path;  // may name a missing file; the engine needs none
  const KorviPathChar* module_path;    // the UI module (app.so)
  const char* entrypoint;              // UTF-8; NULL or "" runs the module's default entry point
  int entrypoint_argc;
  const char** entrypoint_argv;        // UTF-8; NULL when entrypoint_argc is 0
  int64_t settings[4];                 // further engine settings; 0 means the default
} KorviEngineProperties;

// Creates an engine and runs the module's entry point, or returns NULL (after a
// line on standard error) when the module or its entry point cannot be loaded.
KORVI_ENGINE_EXPORT KorviEngineRef KorviEngineCreate(const KorviEngineProperties* properties);

// Destroys an engine that no view controller owns yet.
KORVI_ENGINE_EXPORT void KorviEngineDestroy(KorviEngineRef engine);

// Creates a view controller of the given physical size. It takes ownership of the
// engine, also when it fails (then the engine is destroyed and NULL returned).
KORVI_ENGINE_EXPORT KorviViewControllerRef KorviViewControllerCreate(int width, int height,
                                                                     KorviEngineRef engine);

// Destroys the view controller, its view and the engine it owns.
KORVI_ENGINE_EXPORT void KorviViewControllerDestroy(KorviViewControllerRef controller);

KORVI_ENGINE_EXPORT KorviEngineRef KorviViewControllerGetEngine(KorviViewControllerRef controller);
KORVI_ENGINE_EXPORT KorviViewRef KorviViewControllerGetView(KorviViewControllerRef controller);
KORVI_ENGINE_EXPORT KorviNativeWindow KorviViewGetNativeWindow(KorviViewRef view);

// Schedules a frame; the next-frame callback runs once it has been painted.
KORVI_ENGINE_EXPORT void KorviViewControllerForceRedraw(KorviViewControllerRef controller);

// Offers a top-level window message to the engine (Windows). Returns true and sets
// *result when the engine handled it.
KORVI_ENGINE_EXPORT bool KorviViewControllerHandleTopLevelWindowProc(
    KorviViewControllerRef controller, KorviNativeWindow window, unsigned int message,
    uintptr_t wparam, intptr_t lparam, intptr_t* result);

// Offers the top-level window's close to the engine (the Linux runner, from its
// window's close event; on Windows WM_CLOSE comes through the message routing).
// True when the window may close now. False when the module holds the close: the
// engine then closes `window` itself once the module lets it.
KORVI_ENGINE_EXPORT bool KorviViewControllerRequestClose(KorviViewControllerRef controller,
                                                         KorviNativeWindow window);

KORVI_ENGINE_EXPORT void KorviEngineReloadSystemFonts(KorviEngineRef engine);

typedef void (*KorviVoidCallback)(void* user_data);

// Runs callback once, after the engine has painted its next frame.
KORVI_ENGINE_EXPORT void KorviEngineSetNextFrameCallback(KorviEngineRef engine,
                                                        KorviVoidCallback callback,
                                                        void* user_data);

KORVI_ENGINE_EXPORT KorviPluginRegistrarRef KorviEngineGetPluginRegistrar(KorviEngineRef engine,
                                                                        const char* plugin_name);

// A monitor's DPI (96 at 100 %). The monitor is an HMONITOR on Windows and a
// screen index elsewhere (NULL: the primary screen).
KORVI_ENGINE_EXPORT uint32_t KorviGetDpiForMonitor(void* monitor);

// Points the engine's own output at a console opened after it started.
KORVI_ENGINE_EXPORT void KorviEngineResyncOutputStreams(void);

// ---- Plug-ins: named channels over a binary messenger ----

KORVI_ENGINE_EXPORT KorviMessengerRef KorviPluginRegistrarGetMessenger(
    KorviPluginRegistrarRef registrar);

// Runs callback once when the registrar's engine is destroyed, first thing, while
// its view, messenger and the application object are still there. A later call
// replaces the callback; NULL removes it.
typedef void (*KorviPluginRegistrarDestructionHandler)(KorviPluginRegistrarRef registrar);
KORVI_ENGINE_EXPORT void KorviPluginRegistrarSetDestructionHandler(
    KorviPluginRegistrarRef registrar, KorviPluginRegistrarDestructionHandler callback);

// Handles messages sent to channel; the handler must answer each exactly once
// with KorviMessengerSendResponse. A NULL handler removes the channel's handler.
typedef void (*KorviMessageHandler)(KorviMessengerRef messenger, const uint8_t* message,
                                    size_t message_size, KorviMessageResponseHandle response,
                                    void* user_data);
KORVI_ENGINE_EXPORT void KorviMessengerSetMessageHandler(KorviMessengerRef messenger,
                                                        const char* channel,
                                                        KorviMessageHandler handler,
                                                        void* user_data);
KORVI_ENGINE_EXPORT void KorviMessengerSendResponse(KorviMessengerRef messenger,
                                                   KorviMessageResponseHandle response,
                                                   const uint8_t* data, size_t data_size);

// Sends message to channel; reply (if given) runs exactly once, with the answer,
// or with data NULL and size 0 before this returns when no handler is
// registered. True when a handler was registered; false never means that the
// reply is still to come or left to the caller (see korvi_module.h).
typedef void (*KorviBinaryReply)(const uint8_t* data, size_t data_size, void* user_data);
KORVI_ENGINE_EXPORT bool KorviMessengerSend(KorviMessengerRef messenger, const char* channel,
                                           const uint8_t* message, size_t message_size,
                                           KorviBinaryReply reply, void* user_data);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // KORVI_ENGINE_H_
