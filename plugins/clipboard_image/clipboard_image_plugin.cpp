#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "korvi_clipboard_image_plugin.h"
#include "plugin_channel.h"

namespace {

using korvi::codec::MethodCall;
using korvi::codec::MethodReply;
using korvi::plugins::errorReply;

MethodReply writeImage(const MethodCall& call) {
  const korvi::codec::Value* name = call.argument.find("fileName");
  const std::string* path = name ? name->get<std::string>() : nullptr;
  if (!path || path->empty()) return errorReply("bad_arguments", "fileName missing");
  QImage image;
  if (!image.load(QString::fromStdString(*path), "PNG"))
    return errorReply("unreadable_file", "cannot read the PNG file " + *path);
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return errorReply("no_clipboard", "no system clipboard");
  clipboard->setImage(image);
  return MethodReply{};
}

MethodReply handle(const MethodCall& call) {
  if (call.method == "writeImage") return writeImage(call);
  return korvi::plugins::notImplemented(call);
}

const korvi::plugins::Channel kChannel{KORVI_CLIPBOARD_IMAGE_CHANNEL, handle};

}  // namespace

void KorviClipboardImagePluginRegister(KorviPluginRegistrarRef registrar) {
  korvi::plugins::serve(registrar, kChannel);
}
