// The clipboard: a picture goes to the native clipboard plug-in as a temporary
// PNG file, on white.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>
#include <stdexcept>
#include <utility>

#include "korvi_module.h"
#include "services/export_support.h"

namespace korvi {
namespace {

// A function-local static: one sender is shared by every call, set by setChannelSender and copied
// by putOnClipboard.
ChannelSender& channelSender() {
  static ChannelSender sender;
  return sender;
}

void sendImageFile(const ChannelSender& send, std::shared_ptr<QTemporaryFile> file,
                   std::function<void(QString)> done) {
  const std::string path = QFileInfo(file->fileName()).absoluteFilePath().toStdString();
  // The plug-in receives a writeImage call whose map argument holds the absolute path under
  // "fileName".
  const codec::Bytes message = codec::encodeMethodCall(
      {"writeImage", codec::Value(codec::Map{{"fileName", codec::Value(path)}})});
  // The file stays until the plug-in has answered, then goes with `file`.
  send(kClipboardImageChannel, message,
       [file, done = std::move(done)](std::optional<codec::Bytes> bytes) mutable {
         QString error;
         // No bytes means no answer. A reply that does not decode, or an error reply, becomes a
         // message, and an empty message means success.
         if (!bytes) {
           error = QStringLiteral("the clipboard plug-in did not answer");
         } else {
           const auto reply = codec::decodeReply(bytes->data(), bytes->size());
           if (!reply)
             error = QStringLiteral("malformed reply from the clipboard plug-in");
           else if (reply->isError())
             error = QString::fromStdString(reply->error->code + ": " + reply->error->message);
         }
         // Dropping this copy before `done` removes the temporary file ahead of the caller's
         // continuation, when no other copy remains.
         file.reset();
         done(error);
       });
}

}  // namespace

using namespace exporting;

void ExportService::setChannelSender(ChannelSender sender) {
  channelSender() = std::move(sender);
}

void ExportService::useEngine(const KorviModuleBinding& binding) {
  KorviModuleMessengerRef messenger = binding.messenger;
  auto send = binding.messenger_send;
  // Without a messenger or a send function the sender is emptied, so putOnClipboard reports that
  // there is no plug-in.
  if (!messenger || !send) {
    setChannelSender({});
    return;
  }
  setChannelSender([messenger, send](const std::string& channel, codec::Bytes message,
                                     std::function<void(std::optional<codec::Bytes>)> reply) {
    using Reply = std::function<void(std::optional<codec::Bytes>)>;
    // The reply is boxed on the heap so it can pass through the engine's void* user data.
    auto* pending = new Reply(std::move(reply));
    const auto onReply = [](const uint8_t* data, size_t size, void* userData) {
      std::unique_ptr<Reply> answer(static_cast<Reply*>(userData));
      // Null or empty data counts as no answer.
      if (!data || size == 0)
        (*answer)(std::nullopt);
      else
        (*answer)(codec::Bytes(data, data + size));
    };
    // The engine calls onReply exactly once, also when no handler listens (then
    // send returns false): `pending` is freed there and only there.
    send(messenger, channel.c_str(), message.data(), message.size(), onReply, pending);
  });
}

QByteArray ExportService::compositeOnWhite(const QByteArray& png) {
  // Large images are allowed before decoding; the decoded image is then encoded again on white.
  allowLargeImages();
  return compositeOnWhite(decodePng(png));
}

QByteArray ExportService::compositeOnWhite(const QImage& image) {
  QByteArray bytes = encodePng(image, PngPixels::onWhite);
  // An empty encoding throws, so no empty PNG is returned from here.
  if (bytes.isEmpty()) throw std::runtime_error("cannot encode the image");
  return bytes;
}

void ExportService::putOnClipboard(const QByteArray& png, std::function<void(QString)> done) {
  // Copied once at the start, so a later setChannelSender does not affect this send.
  const ChannelSender send = channelSender();
  if (!send) {
    done(QStringLiteral("no clipboard plug-in"));
    return;
  }
  // QTemporaryFile replaces XXXXXX with a unique part; the .png suffix stays.
  auto file = std::make_shared<QTemporaryFile>(QDir::tempPath() +
                                               QStringLiteral("/korvi_clipboard_XXXXXX.png"));
  if (!file->open()) {
    done(QStringLiteral("cannot write the temporary image: ") + file->errorString());
    return;
  }
  // A large picture takes a while to write: not on the UI thread.
  offUiThread<bool>(
      [file, png] {
        // A short write or a failed flush throws with the file's error text.
        if (file->write(png) != png.size() || !file->flush())
          throw std::runtime_error(file->errorString().toStdString());
        // Closed before sending so the data is on disk, while the object, and so the file, lives
        // on in `file`.
        file->close();
        return true;
      },
      [file, send, done = std::move(done)](std::optional<bool> written,
                                           const QString& error) mutable {
        if (!written) {
          done(QStringLiteral("cannot write the temporary image: ") + error);
          return;
        }
        sendImageFile(send, std::move(file), std::move(done));
      });
}

void ExportService::copyDiagramToClipboard(const DiagramPtr& diagram,
                                           std::function<void(ClipboardCopy)> done) {
  allowLargeImages();
  const RecordingPtr recording = recordFrame(diagram->id(), kClipboardPixelRatio);
  // A null recording ends at once with captureFailed, without leaving the UI thread.
  if (!recording) {
    done(ClipboardCopy::captureFailed);
    return;
  }
  // The picture on white is made from the capture's pixels as they are drawn.
  offUiThread<CaptureOutputs>(
      [recording] { return encodeRecording(*recording, false, true); },
      [done = std::move(done)](std::optional<CaptureOutputs> png, const QString& error) {
        // A failed encoding is reported and ends as captureFailed. An empty on-white PNG ends as
        // failed, and a clipboard error gives failed.
        if (!png) {
          reportCaptureError(error);
          done(ClipboardCopy::captureFailed);
          return;
        }
        if (png->onWhite.isEmpty()) {
          done(ClipboardCopy::failed);
          return;
        }
        putOnClipboard(png->onWhite, [done](const QString& failure) {
          done(failure.isEmpty() ? ClipboardCopy::copied : ClipboardCopy::failed);
        });
      });
}

}  // namespace korvi
