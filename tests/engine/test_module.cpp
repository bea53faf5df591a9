// A tiny UI module: fills the engine's view with one painting widget, serves an
// echo channel and records how the engine called it.
#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "korvi_codec.h"
#include "test_module.h"

namespace {

// The one state the module keeps; test_module_record hands it to the tests, and every entry point
// and callback writes to it.
TestModuleRecord record;

class PaintingWidget : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    // Counts every paint, so a test can see that a frame was drawn.
    ++record.paints;
    QPainter(this).fillRect(rect(), QColor(0x15, 0x65, 0xC0));
  }
};

// Answers on the response handle with the decoded method and argument, or with bad_call when the
// message does not decode.
void echo(KorviModuleMessengerRef messenger, const uint8_t* message, size_t size,
          KorviModuleResponseHandle response, void*) {
  using namespace korvi::codec;
  const auto call = decodeMethodCall(message, size);
  const Bytes reply = call ? encodeSuccess(Map{{"method", call->method}, {"argument", call->argument}})
                           : encodeError("bad_call", "malformed method call");
  record.binding.messenger_send_response(messenger, response, reply.data(), reply.size());
}

void afterFrame(void*) {
  ++record.afterFrameCalls;
  // Remembers how many paints had happened when the after-frame callback ran; it stays -1 until
  // the first run.
  record.paintsAtAfterFrame = record.paints;
}

void onReply(const uint8_t* data, size_t size, void*) {
  record.replied = true;
  record.lastReply.assign(data, data + size);
}

// Counts each request; true lets the window close, and holdClose makes it answer false.
bool onClose(void*) {
  ++record.closeRequests;
  return !record.holdClose;
}

int start(const KorviModuleBinding* binding, const char* name) {
  ++record.entryCalls;
  record.entryName = name;
  // The binding is copied so the exported hooks can later reach the engine's messenger, frames and
  // closing handles.
  record.binding = *binding;
  record.arguments.assign(binding->argv, binding->argv + binding->argc);
  // The fail argument makes the entry return 7 before any widget or handler is set up.
  for (const std::string& arg : record.arguments)
    if (arg == TEST_MODULE_FAIL_ARGUMENT) return 7;
  // For the runner's end-to-end test, which sees only the output.
  if (QGuiApplication::isRightToLeft()) std::fputs("test module: right-to-left layout\n", stderr);
  auto* root = static_cast<QWidget*>(binding->root_view);
  // Zero margins make the painting widget fill the root view.
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PaintingWidget);
  binding->messenger_set_message_handler(binding->messenger, TEST_MODULE_ECHO_CHANNEL, echo,
                                         nullptr);
  // Reset on every entry, so a second open starts with no requests and no held close.
  record.closeRequests = 0;
  record.holdClose = false;
  binding->set_close_handler(binding->closing, onClose, nullptr);
  return 0;
}

}  // namespace

extern "C" {

// Both entry points share start and differ only in the name they record.
KORVI_MODULE_EXPORT int korvi_module_main(const KorviModuleBinding* binding) {
  return start(binding, KORVI_MODULE_DEFAULT_ENTRYPOINT);
}

KORVI_MODULE_EXPORT int test_module_named_entry(const KorviModuleBinding* binding) {
  return start(binding, "test_module_named_entry");
}

KORVI_MODULE_EXPORT TestModuleRecord* test_module_record() { return &record; }

KORVI_MODULE_EXPORT void test_module_schedule_after_frame() {
  record.binding.schedule_after_frame(record.binding.frames, afterFrame, nullptr);
}

KORVI_MODULE_EXPORT void test_module_let_close() {
  record.binding.close_window(record.binding.closing);
}

KORVI_MODULE_EXPORT bool test_module_send(const char* channel, const uint8_t* data, size_t size) {
  // Clearing first means a missing reply leaves replied false and lastReply empty.
  record.replied = false;
  record.lastReply.clear();
  return record.binding.messenger_send(record.binding.messenger, channel, data, size, onReply,
                                       nullptr);
}

}  // extern "C"
