// What a UI module (data/app.so) sees of the engine that loads it.
//
// The module links no code of the engine or the runner: everything it may call
// reaches it as a function pointer in the binding table below. It therefore does
// not include korvi_engine.h; the types here are its own. Link the module with
// -Wl,--no-undefined so that a stray direct call fails at build time instead of
// binding silently to the engine already loaded in the process.
#ifndef KORVI_MODULE_H_
#define KORVI_MODULE_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  define KORVI_MODULE_EXPORT __declspec(dllexport)
#else
#  define KORVI_MODULE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The symbol the engine resolves when the project names no entry point.
#define KORVI_MODULE_DEFAULT_ENTRYPOINT "korvi_module_main"

// Grows only at its end; a module checks `size` before reading a field that a
// later version added.
#define KORVI_MODULE_BINDING_SIZE_V1 sizeof(KorviModuleBinding)

typedef struct KorviModuleMessenger_* KorviModuleMessengerRef;
typedef struct KorviModuleResponse_* KorviModuleResponseHandle;

typedef void (*KorviModuleCallback)(void* user_data);

// Asked when the user closes the window. True lets the window close now; false
// holds the close, and the module calls `close_window` once it may go ahead
// (or never, when the window stays open).
typedef bool (*KorviModuleCloseHandler)(void* user_data);

// The answer to a sent message; data NULL and size 0 when no handler listens.
//
// The rule of every send: the reply is called exactly once, whatever send
// returns, with the handler's answer or, when no handler listens (or the
// messenger or channel is NULL), with data NULL and size 0 before send returns.
// The return value only tells whether a handler existed; it never means that
// the reply is left to the caller. A sender frees what user_data holds in the
// reply and nowhere else.
typedef void (*KorviModuleBinaryReply)(const uint8_t* data, size_t data_size, void* user_data);

// Handles a message sent to a channel; answer it exactly once with
// `messenger_send_response`.
typedef void (*KorviModuleMessageHandler)(KorviModuleMessengerRef messenger,
                                          const uint8_t* message, size_t message_size,
                                          KorviModuleResponseHandle response, void* user_data);

typedef struct KorviModuleBinding {
  uint32_t size;  // sizeof the engine's table

  // The engine's view, a QWidget*. The module fills it (a layout with its root
  // widget). Whatever the module keeps for the run should be owned by this
  // widget: it is destroyed together with the view controller.
  void* root_view;

  // The project's entry-point arguments, UTF-8; argv is NULL when argc is 0.
  // Valid for the engine's life.
  int argc;
  const char* const* argv;

  // The engine's binary messenger: named channels, the same the plug-ins serve.
  // messenger_send follows the rule at KorviModuleBinaryReply.
  KorviModuleMessengerRef messenger;
  bool (*messenger_send)(KorviModuleMessengerRef messenger, const char* channel,
                         const uint8_t* message, size_t message_size,
                         KorviModuleBinaryReply reply, void* user_data);
  void (*messenger_set_message_handler)(KorviModuleMessengerRef messenger, const char* channel,
                                        KorviModuleMessageHandler handler, void* user_data);
  void (*messenger_send_response)(KorviModuleMessengerRef messenger,
                                  KorviModuleResponseHandle response, const uint8_t* data,
                                  size_t data_size);

  // Runs callback once, after the view has painted its next frame; asks for
  // that frame, so the callback runs even when nothing else changes.
  void* frames;
  void (*schedule_after_frame)(void* frames, KorviModuleCallback callback, void* user_data);

  // The project's asset folder as an absolute UTF-8 path (fonts and the like).
  const char* assets_path;

  // Closing the window. Without a handler every close goes ahead at once. The
  // close that `close_window` lets through comes later, from the event loop, so
  // the module may call it from anywhere in its own code.
  void* closing;
  void (*set_close_handler)(void* closing, KorviModuleCloseHandler handler, void* user_data);
  void (*close_window)(void* closing);
} KorviModuleBinding;

// The entry point: called once, on the UI thread, after the QApplication exists
// (the module makes none of its own). It builds the UI into root_view and
// returns; the event loop is the runner's. The table stays valid for the
// engine's life. Returns 0 on success; any other value makes the engine's
// creation fail.
typedef int (*KorviModuleEntrypoint)(const KorviModuleBinding* binding);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // KORVI_MODULE_H_
