// The real plug-ins on a real engine, reached the way the module reaches them.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include "engine_fixture.h"
#include "generated_plugin_registrant.h"
#include "korvi_clipboard_image_plugin.h"
#include "korvi_codec.h"

using namespace korvi::codec;

// Each test gets a fresh engine with the test module loaded and the real plug-ins registered
// before its body runs.
class PluginsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine_ = create(kTestModule);
    ASSERT_NE(engine_, nullptr);
    RegisterAppPlugins(engine_);
  }

  // Calls method on channel as the module does and returns the decoded reply.
  MethodReply call(const char* channel, const std::string& method, const Value& argument) {
    // Encodes the call with the codec and sends it through the module's exported hook, which
    // forwards it to the engine's messenger.
    const Bytes bytes = encodeMethodCall({method, argument});
    EXPECT_TRUE(reinterpret_cast<TestModuleSendFn>(hook("test_module_send"))(channel, bytes.data(),
                                                                             bytes.size()))
        << channel;
    // The hook clears lastReply before sending and this reads it right after, so the test expects
    // the reply to have arrived before the send returned.
    const auto reply = decodeReply(record()->lastReply.data(), record()->lastReply.size());
    EXPECT_TRUE(reply) << channel;
    // An undecodable reply has already failed the test; a default MethodReply is returned so the
    // caller can go on.
    return reply.value_or(MethodReply{});
  }
};

TEST_F(PluginsTest, WriteImagePutsThePngOnTheClipboard) {
  QTemporaryDir dir;
  QImage image(7, 5, QImage::Format_ARGB32);
  image.fill(Qt::white);
  // One blue pixel at (3, 2) on white lets the paste check prove both the size and where the
  // pixels ended up.
  image.setPixel(3, 2, qRgb(0x15, 0x65, 0xC0));
  const QString path = dir.filePath("diagram.png");
  ASSERT_TRUE(image.save(path, "PNG"));
  QGuiApplication::clipboard()->clear();

  const MethodReply reply =
      call(KORVI_CLIPBOARD_IMAGE_CHANNEL, "writeImage", Map{{"fileName", path.toStdString()}});
  EXPECT_FALSE(reply.isError()) << reply.error->message;
  // The clipboard offers the file's PNG bytes, not a decoded image.
  const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(offered && offered->hasFormat("image/png"));
  // Converting to ARGB32 makes the pixel values comparable with qRgb values of the source.
  const QImage pasted =
      QImage::fromData(offered->data("image/png"), "PNG").convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(pasted.size(), image.size());
  EXPECT_EQ(pasted.pixel(3, 2), qRgb(0x15, 0x65, 0xC0));
  EXPECT_EQ(pasted.pixel(0, 0), qRgb(0xff, 0xff, 0xff));
}

TEST_F(PluginsTest, WriteImageRepliesWithAnErrorForBadInput) {
  QTemporaryDir dir;
  const QString notPng = dir.filePath("text.png");
  {
    QFile f(notPng);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
  }
  struct Case {
    Value argument;
    const char* code;
  };
  // A missing file and a file that is not a PNG both give unreadable_file; a missing key, a
  // non-string fileName and a non-map argument give bad_arguments.
  const Case cases[] = {
      {Map{{"fileName", dir.filePath("missing.png").toStdString()}}, "unreadable_file"},
      {Map{{"fileName", notPng.toStdString()}}, "unreadable_file"},
      {Map{}, "bad_arguments"},
      {Map{{"fileName", 3}}, "bad_arguments"},
      {Value("not a map"), "bad_arguments"},
  };
  for (const Case& c : cases) {
    const MethodReply reply = call(KORVI_CLIPBOARD_IMAGE_CHANNEL, "writeImage", c.argument);
    // ASSERT stops at the first non-error reply, since reply.error would then be empty.
    ASSERT_TRUE(reply.isError());
    EXPECT_EQ(reply.error->code, c.code);
  }
}

TEST_F(PluginsTest, OtherMethodsAndPlugInsAreNotImplemented) {
  const std::pair<const char*, const char*> calls[] = {
      {KORVI_CLIPBOARD_IMAGE_CHANNEL, "readImage"},
      {"korvi/printing", "print"},
      {"korvi/sharing", "share"},
      {"korvi/link_opening", "openLink"},
  };
  for (const auto& [channel, method] : calls) {
    // The argument does not matter: each of these methods answers not_implemented.
    const MethodReply reply = call(channel, method, nullptr);
    ASSERT_TRUE(reply.isError()) << channel;
    EXPECT_EQ(reply.error->code, "not_implemented");
    EXPECT_EQ(reply.error->message, "not implemented");
  }
}

TEST_F(PluginsTest, AMalformedCallGetsAnErrorReply) {
  // Bytes that do not decode as a method call; the plug-in must still answer, with bad_call,
  // instead of dropping the message.
  const uint8_t garbage[] = {42, 1};
  EXPECT_TRUE(reinterpret_cast<TestModuleSendFn>(hook("test_module_send"))(
      KORVI_CLIPBOARD_IMAGE_CHANNEL, garbage, sizeof garbage));
  const auto reply = decodeReply(record()->lastReply.data(), record()->lastReply.size());
  ASSERT_TRUE(reply && reply->isError());
  EXPECT_EQ(reply->error->code, "bad_call");
}
