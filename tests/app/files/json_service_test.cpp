// Saving and opening through the dialog seam, with real files in a temporary folder.
#include "services/json_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

#include "providers/canvas_provider.h"
#include "providers/element_tree_ops.h"
#include "test_support.h"

namespace korvi {
namespace {

using test::DebugCapture;
using test::ScopedDialogs;
using test::waitUntil;

// Every diagram made here sits at (40, 40) with zIndex 0 and width 300, which is why both diagrams
// in the expected save text show the same position, width and zIndex.
DiagramPtr diagram(const std::string& id, const std::string& title, ElementList children = {}) {
  return DiagramModel::create(Point{40, 40}, 0, 300,
                              DiagramOptions{.id = id, .title = title, .children = children});
}

// The diagrams keep their order in the document, so the first one given is the first one saved.
CanvasStatePtr document(std::vector<DiagramPtr> diagrams) {
  return CanvasState::create(makeDiagramList(std::move(diagrams)));
}

// Each test gets its own temporary folder and its own dialog seam; a set answer is the path the
// dialog gives back, and a reset answer is a cancelled dialog. lastRequest holds the title,
// suggested name and extension of the last request, and requests counts them.
class JsonServiceTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }

  // The file is opened write-only and so truncated; the ASSERT ends only this helper, not the test
  // that called it.
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that cannot be opened reads as empty bytes, so a missing file and an empty one look the
  // same here.
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The bool the service reports is ignored; the tests judge a save by the file it leaves and the
  // debug lines it prints.
  void save(const CanvasStatePtr& state) {
    bool done = false;
    JsonService::exportToFile(state, [&](bool) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
  }
  // The opened document; nullptr when none came back.
  CanvasStatePtr open() {
    // EXPECT rather than ASSERT, since an ASSERT cannot stand in a function that returns a value;
    // a timeout gives nullptr.
    bool done = false;
    CanvasStatePtr result;
    JsonService::importFromFile([&](CanvasStatePtr state) {
      result = std::move(state);
      done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return result;
  }

  // Removed with all its contents when the fixture ends, so no test sees another's files.
  QTemporaryDir dir_;
  ScopedDialogs dialogs_;
};

TEST_F(JsonServiceTest, SavedBytesFollowTheTextRules) {
  const auto text = KorviElement::create("a\nb\t\"q\"\\/\x01 Größe", KorviElementType::instruction,
                                         {.id = "e1"});
  const auto state =
      document({diagram("d1", "Größe", makeElementList({text})), diagram("d2", "Neben")});
  dialogs_->answer = path("out.json");
  DebugCapture debug;
  save(state);

  // The literal is cut after the hex escapes because a following "e" is a hex digit and would
  // otherwise be read as part of the last escape.
  const QByteArray expected =
      "{\n"
      "  \"canvas\": {\n"
      "    \"diagrams\": [\n"
      "      {\n"
      "        \"id\": \"d1\",\n"
      "        \"title\": \"Gr\xC3\xB6\xC3\x9F" "e\",\n"
      "        \"position\": {\n"
      "          \"x\": 40.0,\n"
      "          \"y\": 40.0\n"
      "        },\n"
      "        \"width\": 300.0,\n"
      "        \"zIndex\": 0,\n"
      "        \"children\": [\n"
      "          {\n"
      "            \"id\": \"e1\",\n"
      "            \"type\": \"instruction\",\n"
      "            \"text\": \"a\\nb\\t\\\"q\\\"\\\\/\\u0001 Gr\xC3\xB6\xC3\x9F" "e\"\n"
      "          }\n"
      "        ]\n"
      "      },\n"
      "      {\n"
      "        \"id\": \"d2\",\n"
      "        \"title\": \"Neben\",\n"
      "        \"position\": {\n"
      "          \"x\": 40.0,\n"
      "          \"y\": 40.0\n"
      "        },\n"
      "        \"width\": 300.0,\n"
      "        \"zIndex\": 0,\n"
      "        \"children\": []\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "}";
  // Compared as std::string so that a failure prints both texts in full.
  EXPECT_EQ(read("out.json").toStdString(), expected.toStdString());
  EXPECT_TRUE(debug.lines().isEmpty());
  ASSERT_TRUE(dialogs_->lastRequest);
  EXPECT_EQ(dialogs_->lastRequest->title, "Struktogramm speichern");
  // The suggested name joins the diagram titles with an underscore and adds the extension.
  EXPECT_EQ(dialogs_->lastRequest->suggestedName, "Größe_Neben.json");
  EXPECT_EQ(dialogs_->lastRequest->extension, "json");
}

// An empty document gets a default name, and the title "con" gets an underscore in front of it.
TEST_F(JsonServiceTest, SuggestedNames) {
  const struct {
    std::vector<DiagramPtr> diagrams;
    QString name;
  } cases[] = {
      {{}, "struktogramm.json"},
      {{diagram("a", "Haupt"), diagram("b", "Neben")}, "Haupt_Neben.json"},
      {{diagram("a", "con")}, "_con.json"},
  };
  for (const auto& c : cases) {
    // A cancelled dialog writes nothing; only the request it was shown with is checked.
    dialogs_->answer.reset();
    save(document(c.diagrams));
    ASSERT_TRUE(dialogs_->lastRequest);
    EXPECT_EQ(dialogs_->lastRequest->suggestedName, c.name);
  }
}

// A save and an open must give back the same JSON. The open dialog has no title. Loading the
// opened document is undone by a single undo, which returns the state held before.
TEST_F(JsonServiceTest, SaveThenOpenGivesTheSameDocumentUndoableInOneStep) {
  const auto inner = KorviElement::create("x", KorviElementType::instruction);
  const auto alt = KorviElement::create(
      "Bedingung", KorviElementType::alternative,
      {.trueBranch = makeElementList({inner}), .customTrueWidth = 120.5});
  const auto state = document({diagram("d1", "Haupt", makeElementList({alt})), diagram("d2", "")});
  dialogs_->answer = path("round.json");
  save(state);

  const CanvasStatePtr opened = open();
  ASSERT_TRUE(opened);
  EXPECT_EQ(dialogs_->lastRequest->extension, "json");
  EXPECT_TRUE(dialogs_->lastRequest->title.isEmpty());
  EXPECT_EQ(opened->toJson(), state->toJson());

  CanvasNotifier canvas;
  const CanvasStatePtr before = canvas.state();
  canvas.loadState(opened);
  EXPECT_EQ(canvas.state(), opened);
  canvas.undo();
  EXPECT_EQ(canvas.state(), before);
}

// An existing file is replaced by the new text. A path inside a folder that does not exist gives
// exactly one export error line and creates no file.
TEST_F(JsonServiceTest, SaveReplacesAnExistingFileAndAFailedWriteKeepsIt) {
  write("old.json", "old contents");
  dialogs_->answer = path("old.json");
  save(document({diagram("d", "A")}));
  EXPECT_TRUE(read("old.json").startsWith("{\n  \"canvas\""));

  // A path inside a missing folder cannot be written.
  dialogs_->answer = path("missing/new.json");
  DebugCapture debug;
  save(document({diagram("d", "A")}));
  ASSERT_EQ(debug.lines().size(), 1);
  EXPECT_TRUE(debug.lines().first().startsWith("JSON export error: ")) << debug.lines().first().toStdString();
  EXPECT_FALSE(QFile::exists(path("missing/new.json")));
}

// A document whose save text is about `bytes` long.
CanvasStatePtr documentOfSize(int bytes) {
  std::vector<ElementPtr> blocks;
  for (int size = 300; size < bytes; size += 120)
    blocks.push_back(KorviElement::create(std::string(40, 'x'), KorviElementType::instruction));
  return document({diagram("d", "Gross", makeElementList(std::move(blocks)))});
}

// The files in a folder, sorted.
QStringList filesIn(const QString& folder) {
  // Hidden files are listed too, so that anything a save leaves behind beside the target shows up.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Three ways for a file system to take everything but the end of a file. In each case the old file
// must stay as it was and nothing may be left beside it.
TEST_F(JsonServiceTest, AWriteThatFailsAtTheEndKeepsTheOldFile) {
  // The file system takes all but the end of the file, then refuses.
  const struct {
    const char* name;
    qint64 keepBack;      // bytes of the file the last write leaves out
    qint64 thenAnswer;    // what the write after that gives
  } cases[] = {
      {"last write refused", 0, -1},
      {"last write cut short, then refused", 100, -1},
      {"last write cut short, then nothing taken", 1, 0},
  };
  const QByteArray old = "{\"canvas\": {\"diagrams\": []}}";
  const CanvasStatePtr state = documentOfSize(20000);
  // The length of the whole text: the failing saves must write less than this, and the save with
  // the real writer must write exactly this.
  const qint64 total = JsonService::encode(*state).size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("old.json", old);
    qint64 seen = 0;
    int calls = 0;
    // The hook replaces every write the writer makes; the returned previous hook is put back after
    // the save.
    const FileWriteCall previous =
        setFileWriteCall([&](QFileDevice& file, const char* data, qint64 size) -> qint64 {
          // Every call after the first answers thenAnswer: -1 for a refused write, 0 for a write
          // that took nothing.
          if (calls++ > 0) return c.thenAnswer;
          // keepBack 0 makes the first call a refusal (-1); keepBack 100 hands the file size − 100
          // bytes of the first chunk and reports that count as written.
          const qint64 taken = c.keepBack > 0 ? size - c.keepBack : -1;
          // Only bytes really passed to the file are counted, so seen shows how far the text
          // actually got.
          if (taken > 0) seen += file.write(data, taken);
          return taken;
        });
    dialogs_->answer = path("old.json");
    DebugCapture debug;
    save(state);
    // Put back at once, before any ASSERT, so that an ASSERT ending the loop early cannot leave
    // later saves using the failing hook.
    setFileWriteCall(previous);

    EXPECT_GT(calls, 0);
    EXPECT_LT(seen, total);
    EXPECT_EQ(read("old.json"), old);
    ASSERT_EQ(debug.lines().size(), 1);
    EXPECT_TRUE(debug.lines().first().startsWith("JSON export error: "))
        << debug.lines().first().toStdString();
    // Whatever the writer made beside the target is gone after the failure.
    EXPECT_EQ(filesIn(dir_.path()), QStringList{"old.json"});
  }

  // The writer in place again writes the whole file.
  save(state);
  EXPECT_EQ(read("old.json").size(), total);
}

#if defined(__linux__)
// A small tmpfs on a temporary folder, for the life of the object; mounting needs root.
class SmallDisk {
 public:
  // Mounts only when running as effective root; without root, or when mount fails, mounted_ stays
  // false and the test skips. The tmpfs is limited to 64k.
  explicit SmallDisk(const QString& folder) : folder_(folder.toLocal8Bit()) {
    mounted_ = geteuid() == 0 &&
               mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
  }
  ~SmallDisk() {
    // A lazy detach, so the unmount goes through even while something still has the folder open.
    if (mounted_) umount2(folder_.constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  qint64 freeBytes() const {
    struct statvfs fs {};
    // -1 when the folder cannot be queried. Otherwise the free blocks open to unprivileged users
    // times the block size.
    if (statvfs(folder_.constData(), &fs) != 0) return -1;
    return static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_bsize);
  }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

// The old file sits on a disk filled until exactly the given number of bytes is free; a save of a
// larger document must fail with one line and leave the old bytes as they were.
TEST_F(JsonServiceTest, ANearlyFullDiskKeepsTheOldFile) {
  QTemporaryDir mountPoint;
  ASSERT_TRUE(mountPoint.isValid());
  SmallDisk disk(mountPoint.path());
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root; not tested here";
  const auto at = [&](const QString& name) { return mountPoint.filePath(name); };
  const auto contents = [&](const QString& name) {
    QFile file(at(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };

  // Free space left on the disk beside the old file, and the size of the new one;
  // a file larger than the writer's buffer too.
  const struct {
    qint64 freeBytes;
    int documentBytes;
  } cases[] = {{0, 3000}, {4096, 10700}, {4096, 30000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.freeBytes << " bytes free, " << c.documentBytes);
    // The disk is cleared before each case so that its free space starts from the same point.
    for (const QString& name : filesIn(mountPoint.path())) QFile::remove(at(name));
    const QByteArray old = JsonService::encode(*documentOfSize(2000));
    writeWholeFile(at("old.json"), old);
    {
      QFile filler(at("filler"));
      ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
      // The filler takes all free space but the wanted amount. The flush puts its bytes on the
      // disk before the free space is measured again, and the file closes at the end of the block.
      const qint64 fill = disk.freeBytes() - c.freeBytes;
      ASSERT_GE(fill, 0);
      ASSERT_EQ(filler.write(QByteArray(fill, 'f')), fill);
      ASSERT_TRUE(filler.flush());
    }
    ASSERT_EQ(disk.freeBytes(), c.freeBytes);

    // The save.
    dialogs_->answer = at("old.json");
    DebugCapture debug;
    save(documentOfSize(c.documentBytes));
    ASSERT_EQ(debug.lines().size(), 1);
    EXPECT_TRUE(debug.lines().first().startsWith("JSON export error: "))
        << debug.lines().first().toStdString();
    EXPECT_EQ(contents("old.json"), old);

    // The exports write their files through the same writer.
    EXPECT_THROW(writeWholeFile(at("old.json"), QByteArray(c.documentBytes, 'p')),
                 std::runtime_error);
    EXPECT_EQ(contents("old.json"), old);
    EXPECT_EQ(filesIn(mountPoint.path()), (QStringList{"filler", "old.json"}));
  }
}
#endif

// Text that cannot become valid JSON (malformed UTF-8, NaN or infinite numbers) is refused before
// any dialog opens, so across all four cases no dialog is ever requested.
TEST_F(JsonServiceTest, TextThatCannotBeWrittenIsAnExportErrorBeforeTheDialog) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const auto split = [](double width) {
    return makeElementList({KorviElement::create("a", KorviElementType::alternative,
                                                 {.customTrueWidth = width})});
  };
  const struct {
    const char* name;
    DiagramPtr diagram;
  } cases[] = {
      {"malformed utf8", diagram("d", "bad \xFF utf8")},
      {"NaN width", DiagramModel::create({0, 0}, 1, kNaN)},
      {"infinite x", DiagramModel::create({-kInf, 0}, 1, 400)},
      {"NaN split", DiagramModel::create({0, 0}, 1, 400, {.children = split(kNaN)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture debug;
    save(document({c.diagram}));
    ASSERT_EQ(debug.lines().size(), 1);
    EXPECT_TRUE(debug.lines().first().startsWith("JSON export error: "));
  }
  EXPECT_EQ(dialogs_->requests, 0);
}

// Each double is written as the shortest text that reads back to the same value and always keeps a
// fraction, so 40 is written "40.0" and 1e15 is written "1.0e+15". The sign of -0.0 and the
// subnormal 5e-324 survive the round trip.
TEST_F(JsonServiceTest, FloatingPointValuesKeepAFractionAndReadBackExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1e15, "1.0e+15"},
               {1e25, "1.0e+25"},
               {1.7976931348623157e308, "1.7976931348623157e+308"},
               {5e-324, "5.0e-324"},
               {-0.0, "-0.0"},
               {40, "40.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto alt = KorviElement::create("a", KorviElementType::alternative,
                                          {.customTrueWidth = c.value});
    const auto state = document({DiagramModel::create(
        {c.value, c.value}, 1, c.value, {.title = "Zahlen", .children = makeElementList({alt})})});
    const QByteArray text = JsonService::encode(*state);
    for (const char* key : {"x", "y", "width", "customTrueWidth"}) {
      const QByteArray field = QByteArray("\"") + key + "\": " + c.text;
      // A field is followed by a comma, or by a newline when it is the last one in its object.
      EXPECT_TRUE(text.contains(field + ",\n") || text.contains(field + "\n")) << key;
    }
    const DiagramPtr read = JsonService::decode(text)->diagrams()->at(0);
    // Bits are compared rather than values, so -0.0 and 0.0, which compare equal as doubles, are
    // told apart.
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    EXPECT_EQ(bits(read->width()), bits(c.value));
    EXPECT_EQ(bits(read->position().x), bits(c.value));
    EXPECT_EQ(bits(read->position().y), bits(c.value));
    // A missing width would come back as +0.0, whose bits match none of the cases, so it cannot
    // pass unseen.
    EXPECT_EQ(bits(read->children()->at(0)->customTrueWidth().value_or(0)), bits(c.value));
  }
}

TEST_F(JsonServiceTest, CancelledDialogsDoNothingAndSayNothing) {
  DebugCapture debug;
  dialogs_->answer.reset();
  save(document({diagram("d", "A")}));
  EXPECT_EQ(open(), nullptr);
  EXPECT_TRUE(debug.lines().isEmpty());
  // Both dialogs were shown, one for the save and one for the open, but neither left a file or
  // printed a line.
  EXPECT_EQ(dialogs_->requests, 2);
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(JsonServiceTest, EveryOpenFailureIsOneImportLineAndNoDocument) {
  // 100000 nested arrays, far deeper than any real document; this must still end as one import
  // line.
  std::string deep = "{\"canvas\": {\"x\": ";
  deep += std::string(100000, '[') + std::string(100000, ']') + "}}";
  std::string deepBlocks = "{\"canvas\":{\"diagrams\":[{\"children\":[";
  // kMaxElementDepth + 1 nested loopWhile blocks, one level more than the reader accepts; the
  // deepest-tree test opens kMaxElementDepth levels.
  for (int i = 0; i <= kMaxElementDepth; ++i) deepBlocks += "{\"type\":\"loopWhile\",\"children\":[";
  for (int i = 0; i <= kMaxElementDepth; ++i) deepBlocks += "]}";
  deepBlocks += "]}]}}";
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"malformed utf8", "{\"canvas\": {\"diagrams\": [{\"title\": \"\xC3\x28\"}]}}"},
      {"overlong utf8", "{\"canvas\": {\"diagrams\": [{\"title\": \"\xC0\xAF\"}]}}"},
      {"not json", "this is not JSON"},
      {"truncated", "{\"canvas\": {\"diagrams\": ["},
      {"top-level array", "[{\"canvas\": {}}]"},
      {"top-level string", "\"canvas\""},
      {"model fault", "{\"canvas\": {\"diagrams\": [{\"children\": [{\"type\": \"nope\"}]}]}}"},
      {"too deep json", QByteArray::fromStdString(deep)},
      {"too deep blocks", QByteArray::fromStdString(deepBlocks)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("in.json", c.bytes);
    dialogs_->answer = path("in.json");
    DebugCapture debug;
    // Every case, the empty file included, gives no document and exactly one import line.
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(debug.lines().size(), 1);
    EXPECT_TRUE(debug.lines().first().startsWith("JSON import error: "))
        << debug.lines().first().toStdString();
  }

  // A file that is not there cannot be read.
  dialogs_->answer = path("gone.json");
  DebugCapture debug;
  EXPECT_EQ(open(), nullptr);
  ASSERT_EQ(debug.lines().size(), 1);
  EXPECT_TRUE(debug.lines().first().startsWith("JSON import error: "));
}

TEST_F(JsonServiceTest, AFailingDialogIsOneLineEach) {
  // A broken dialog fails both the save and the open, and each failure prints its own line.
  dialogs_->broken = true;
  DebugCapture debug;
  save(document({diagram("d", "A")}));
  EXPECT_EQ(open(), nullptr);
  ASSERT_EQ(debug.lines().size(), 2);
  EXPECT_TRUE(debug.lines()[0].startsWith("JSON export error: "));
  EXPECT_TRUE(debug.lines()[1].startsWith("JSON import error: "));
}

TEST_F(JsonServiceTest, TheDeepestTreeTheReaderAcceptsOpensAgain) {
  ElementPtr block = KorviElement::create("innen", KorviElementType::instruction);
  // The innermost instruction plus kMaxElementDepth − 1 loops make exactly kMaxElementDepth
  // levels, the most the reader takes.
  for (int level = 1; level < kMaxElementDepth; ++level)
    block = KorviElement::create("Schleife", KorviElementType::loopWhile,
                                 {.children = makeElementList({block})});
  const auto state = document({diagram("d", "Tief", makeElementList({block}))});
  const CanvasStatePtr opened = JsonService::decode(JsonService::encode(*state));
  EXPECT_EQ(opened->toJson(), state->toJson());
}

// An empty error means the text must open. One byte-order mark is allowed and two are not. zIndex
// must be a whole number within signed 64 bits, and an exponent counts as a fraction. When a key
// repeats, only the last value counts. Wide integers are fine where a double is expected or where
// a key is ignored.
TEST_F(JsonServiceTest, DecodeNamesTheFaultOfBoundaryTexts) {
  const auto diagrams = [](const std::string& inside) {
    return QByteArray::fromStdString("{\"canvas\": {\"diagrams\": [" + inside + "]}}");
  };
  const struct {
    const char* name;
    QByteArray text;
    std::string error;  // empty: the text opens
  } cases[] = {
      {"one byte-order mark", "\xEF\xBB\xBF" + diagrams("{}"), ""},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + diagrams("{}"),
       "the text starts with more than one byte-order mark"},
      {"zIndex below the 64-bit range", diagrams(R"({"zIndex": -9223372036854775809})"),
       "canvas.diagrams[0].zIndex: integer -9223372036854775809 is outside the signed 64-bit "
       "range"},
      {"zIndex above the unsigned range", diagrams(R"({}, {"zIndex": 99999999999999999999})"),
       "canvas.diagrams[1].zIndex: integer 99999999999999999999 is outside the signed 64-bit "
       "range"},
      {"zIndex with a fraction", diagrams(R"({"zIndex": -9223372036854775809.0})"),
       "canvas.diagrams[0].zIndex: expected an integer, found a number with a fraction"},
      {"zIndex with an exponent", diagrams(R"({"zIndex": 1e30})"),
       "canvas.diagrams[0].zIndex: expected an integer, found a number with a fraction"},
      {"a repeated zIndex, the last one counts", diagrams(R"({"zIndex": -9223372036854775809, "zIndex": 2.5})"),
       "canvas.diagrams[0].zIndex: expected an integer, found a number with a fraction"},
      {"a repeated zIndex that ends in range", diagrams(R"({"zIndex": 99999999999999999999, "zIndex": 3})"), ""},
      {"a wide integer where a number is expected", diagrams(R"({"width": -9223372036854775809,
          "position": {"x": 99999999999999999999, "y": 0}, "children": [{"type": "instruction",
          "customTrueWidth": 99999999999999999999}]})"), ""},
      {"a wide integer in an ignored array", diagrams(R"({"extra": [99999999999999999999]})"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // When an error was expected and none came, the empty expected error fails the check. An
      // unexpected throw lands in the catch, where what() is compared with the empty string and
      // fails too.
      const CanvasStatePtr state = JsonService::decode(c.text);
      EXPECT_EQ(c.error, "");
      EXPECT_FALSE(state->diagrams()->empty());
    } catch (const std::exception& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
  const CanvasStatePtr wide = JsonService::decode(diagrams(R"({"width": -9223372036854775809})"));
  // The wide literal becomes the nearest double, the same one the decoder gives, so the two
  // compare equal.
  EXPECT_EQ(wide->diagrams()->front()->width(), -9223372036854775809.0);
  const CanvasStatePtr last = JsonService::decode(diagrams(R"({"zIndex": 99999999999999999999, "zIndex": 3})"));
  EXPECT_EQ(last->diagrams()->front()->zIndex(), 3);
}

TEST_F(JsonServiceTest, ADiagramOfMoreBlocksThanAFrameCanShowIsRefused) {
  // The second diagram holds one loopWhile with blocks − 1 instructions inside it, so blocks in
  // all. pop_back drops the comma after the last instruction.
  const auto text = [](int blocks) {
    std::string text = R"({"canvas": {"diagrams": [{}, {"children": [)";
    for (int i = 0; i < blocks; ++i) text += i == 0 ? R"({"type": "loopWhile", "children": [)" : R"({"type": "instruction"},)";
    text.pop_back();
    text += "]}]}]}}";
    return QByteArray::fromStdString(text);
  };
  // Exactly kMaxBlocksPerDiagram blocks still open. countAllElements counts nested blocks too. One
  // more block is a FormatError naming diagram index 1.
  const CanvasStatePtr opened = JsonService::decode(text(JsonService::kMaxBlocksPerDiagram));
  EXPECT_EQ(countAllElements(opened->diagrams()->at(1)->children()), JsonService::kMaxBlocksPerDiagram);
  try {
    JsonService::decode(text(JsonService::kMaxBlocksPerDiagram + 1));
    ADD_FAILURE() << "opened";
  } catch (const FormatError& error) {
    EXPECT_EQ(error.what(), "canvas.diagrams[1]: " + std::to_string(JsonService::kMaxBlocksPerDiagram + 1) +
                                " blocks, more than the " + std::to_string(JsonService::kMaxBlocksPerDiagram) +
                                " one diagram can show");
  }
}

TEST_F(JsonServiceTest, OpenAcceptsAByteOrderMark) {
  // A byte-order mark at the start of a file on disk also opens silently.
  write("bom.json", "\xEF\xBB\xBF{\"canvas\": {\"diagrams\": [{\"id\": \"d\", \"title\": \"T\"}]}}");
  dialogs_->answer = path("bom.json");
  DebugCapture debug;
  const CanvasStatePtr opened = open();
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->diagrams()->size(), 1u);
  EXPECT_EQ(opened->diagrams()->front()->title(), "T");
  EXPECT_TRUE(debug.lines().isEmpty());
}

// Sets environment variables for the life of the object.
class ScopedEnvironment {
 public:
  // Each variable's earlier state (whether it was set, and its value) is saved before it is
  // overwritten. The names are kept as pointers, so they must outlive the object; here they are
  // string literals.
  explicit ScopedEnvironment(std::vector<std::pair<const char*, QString>> values) {
    for (auto& [name, value] : values) {
      saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
      qputenv(name, value.toLocal8Bit());
    }
  }
  // Variables that were set get their old value back; the others are unset again.
  ~ScopedEnvironment() {
    for (const Saved& old : saved_) {
      if (old.set)
        qputenv(old.name, old.value);
      else
        qunsetenv(old.name);
    }
  }
  // Copying is deleted so the variables are restored only once.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    bool set;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

// Both paths are made canonical so that symbolic links in the temporary folders do not make equal
// folders look different.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// Qt's own dialogs, save and open alike, start in the user's documents folder
// (the home folder when there is none), never in the working folder.
TEST(QtFileDialogsTest, StartInTheDocumentsFolderElseInTheHomeFolder) {
  // HOME and the config folder point into a fresh temporary home. The working folder is moved to
  // another temporary folder, so a dialog that started there would fail the check.
  QTemporaryDir home, working;
  ASSERT_TRUE(home.isValid() && working.isValid());
  const QString config = home.filePath("config");
  const ScopedEnvironment environment({{"HOME", home.path()}, {"XDG_CONFIG_HOME", config}});
  const QString previousWorking = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  ASSERT_TRUE(QDir().mkpath(config));

  const struct {
    const char* name;
    const char* userDirs;  // the documents line of user-dirs.dirs; none: no such file
    const char* made;      // the folder under home that exists; none: nothing is made
    QString expected;
  } cases[] = {
      {"the default documents folder", nullptr, "Documents", home.filePath("Documents")},
      {"a documents folder of its own name", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"",
       "Dokumente", home.filePath("Dokumente")},
      {"no documents folder", nullptr, nullptr, home.path()},
      {"a documents folder on a drive that is gone",
       "XDG_DOCUMENTS_DIR=\"/korvi-unmounted-drive/Dokumente\"", nullptr, home.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both candidate folders are removed before every case; the ASSERT needs this to succeed even
    // when a folder is already absent.
    for (const char* folder : {"Documents", "Dokumente"})
      ASSERT_TRUE(QDir(home.filePath(folder)).removeRecursively());
    if (c.made) {
      ASSERT_TRUE(QDir().mkpath(home.filePath(c.made)));
    }
    QFile userDirs(config + "/user-dirs.dirs");
    if (c.userDirs) {
      ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
      userDirs.write(QByteArray(c.userDirs) + "\n");
      userDirs.close();
    } else {
      // Without user-dirs.dirs the default documents folder name applies.
      userDirs.remove();
    }
    for (const bool saving : {true, false}) {
      SCOPED_TRACE(saving ? "save" : "open");
      bool answered = false;
      std::optional<QString> chosen;
      auto done = [&](std::optional<QString> path) {
        chosen = std::move(path);
        answered = true;
      };
      // The save dialog and the open dialog are each shown and checked for every case.
      if (saving)
        fileDialogs().saveFile(QStringLiteral("Struktogramm speichern"),
                               QStringLiteral("struktogramm.json"), QStringLiteral("json"), done);
      else
        fileDialogs().openFile(QStringLiteral("json"), done);
      QFileDialog* dialog = nullptr;
      // Waiting lets events run until a visible file dialog shows up among the top-level widgets.
      ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
            dialog = found;
        return dialog != nullptr;
      }));
      EXPECT_EQ(canonical(dialog->directory().absolutePath()).toStdString(),
                canonical(c.expected).toStdString());
      // A rejected dialog must answer with no path.
      dialog->reject();
      ASSERT_TRUE(waitUntil([&] { return answered; }));
      EXPECT_FALSE(chosen);
    }
  }
  // The old working folder is restored only when the test gets this far; a failed ASSERT ends the
  // test earlier.
  QDir::setCurrent(previousWorking);
}

}  // namespace
}  // namespace korvi
