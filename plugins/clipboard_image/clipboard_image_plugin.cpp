#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QString>

#include "clipboard_offer.h"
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
  // The clipboard gets the PNG bytes as they are: decoding a tall diagram
  // would hold hundreds of megabytes for as long as the clipboard keeps it.
  // Where the system wants a bitmap as well, it is made only when asked for.
  QFile file(QString::fromStdString(*path));
  QByteArray png;
  if (file.open(QIODevice::ReadOnly)) png = file.readAll();
  QBuffer header(&png);
  QImageReader reader(&header, "PNG");
  if (png.isEmpty() || !reader.canRead() || !reader.size().isValid())
    return errorReply("unreadable_file", "cannot read the PNG file " + *path);
  if (const auto failure = korvi::clipboard_image::offerPng(png))
    return errorReply("no_clipboard", *failure);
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
  KorviPluginRegistrarSetDestructionHandler(
      registrar, [](KorviPluginRegistrarRef) { korvi::clipboard_image::releaseClipboard(); });
}
