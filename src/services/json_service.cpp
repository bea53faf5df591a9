#include "services/json_service.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "utils/filename_sanitizer.h"

namespace korvi {
namespace {

// The user's documents folder; the home folder when there is none.
QString dialogStartFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

// Qt's dialogs, opened window-modal with open() so that no nested event loop runs.
class QtFileDialogs : public FileDialogs {
 public:
  void saveFile(const QString& title, const QString& suggestedName, const QString& extension,
                std::function<void(std::optional<QString>)> done) override {
    QFileDialog* dialog = makeDialog(extension);
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(extension);
    dialog->selectFile(suggestedName);
    run(dialog, std::move(done));
  }

  void openFile(const QString& extension,
                std::function<void(std::optional<QString>)> done) override {
    QFileDialog* dialog = makeDialog(extension);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    run(dialog, std::move(done));
  }

 private:
  static QFileDialog* makeDialog(const QString& extension) {
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Not the working directory: a program started from its menu entry or a
    // script runs in its own folder, which is not the user's to write to.
    dialog->setDirectory(dialogStartFolder());
    dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension));
    return dialog;
  }

  static void run(QFileDialog* dialog, std::function<void(std::optional<QString>)> done) {
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
      const QStringList files = dialog->selectedFiles();
      std::optional<QString> path;
      if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
        path = files.first();
      if (*answer) std::exchange(*answer, nullptr)(path);
    });
    dialog->open();
  }
};

std::shared_ptr<FileDialogs>& dialogSlot() {
  static std::shared_ptr<FileDialogs> dialogs = std::make_shared<QtFileDialogs>();
  return dialogs;
}

void reportExportError(const char* what) { qDebug().noquote() << "JSON export error:" << what; }
void reportImportError(const char* what) { qDebug().noquote() << "JSON import error:" << what; }

// The JSON writer gives a whole floating-point value from 1e15 up, and a tiny one,
// as digits and an exponent only ("1e+15"), and writes a value that is not finite
// as null. The save text keeps a fraction on every floating-point value
// ("1.0e+15"), and null, which no field of the document ever holds, means a number
// that the file cannot carry.
std::string withFractions(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 64);
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\')
        out += text[++i];
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
      out += c;
    } else if (c == 'n') {
      throw std::domain_error("a number is not finite (NaN or infinity) and cannot be saved");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t end = std::min(text.find_first_not_of("0123456789+-.eE", i), text.size());
      std::string number = text.substr(i, end - i);
      const std::size_t exponent = number.find_first_of("eE");
      if (exponent != std::string::npos && number.find('.') == std::string::npos)
        number.insert(exponent, ".0");
      out += number;
      i = end - 1;
    } else {
      out += c;
    }
  }
  return out;
}

// Builds the value of a JSON text as the library's own parser does, with two
// differences: it refuses deep nesting while parsing, before such a value exists
// (the parser works without recursion, but copying, writing and freeing a value
// recurse), and it keeps the text of every member that is an integer too wide for
// 64 bits, which the value can only hold as a double.
class ValueBuilder {
 public:
  ValueBuilder(Json& root, WideIntegers& wideIntegers) : root_(root), wide_(wideIntegers) {}

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const std::string& text) {
    // Digits alone: an integer beyond the range of the integer types.
    if (!open_.empty() && open_.back()->is_object() &&
        text.find_first_of(".eE") == std::string::npos)
      wideMembers_.push_back({open_.size(), memberIndex_, text});
    return place(value);
  }
  bool string(std::string& value) { return place(std::move(value)); }
  bool binary(Json::binary_t& value) { return place(std::move(value)); }

  bool start_object(std::size_t) { return enter(Json::value_t::object); }
  bool key(std::string& name) {
    auto& members = open_.back()->get_ref<Json::object_t&>();
    const auto [found, added] = members.emplace(name, Json());  // a repeated key: the last value
    member_ = &found->second;
    memberIndex_ = static_cast<std::size_t>(found - members.begin());
    if (!added) {
      for (auto it = wideMembers_.rbegin(); it != wideMembers_.rend() && it->level == open_.size(); ++it)
        if (it->index == memberIndex_) it->index = kReplaced;
    }
    return true;
  }
  bool end_object() {
    // The members stay where they are from now on, whatever happens to the object.
    auto& members = open_.back()->get_ref<Json::object_t&>();
    while (!wideMembers_.empty() && wideMembers_.back().level == open_.size()) {
      const WideMember& wide = wideMembers_.back();
      if (wide.index != kReplaced)
        wide_.emplace(&(members.begin() + static_cast<std::ptrdiff_t>(wide.index))->second,
                      std::move(wideMembers_.back().text));
      wideMembers_.pop_back();
    }
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return enter(Json::value_t::array); }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  static constexpr std::size_t kReplaced = static_cast<std::size_t>(-1);
  struct WideMember {
    std::size_t level;  // the objects open around it
    std::size_t index;  // its place among the object's members
    std::string text;
  };

  template <class Value>
  Json* add(Value&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      auto& entries = container.get_ref<Json::array_t&>();
      entries.emplace_back(std::forward<Value>(value));
      return &entries.back();
    }
    *member_ = Json(std::forward<Value>(value));
    return member_;
  }
  template <class Value>
  bool place(Value&& value) {
    add(std::forward<Value>(value));
    return true;
  }
  bool enter(Json::value_t type) {
    if (open_.size() >= static_cast<std::size_t>(JsonService::kMaxJsonDepth))
      throw std::runtime_error("JSON nests deeper than " +
                               std::to_string(JsonService::kMaxJsonDepth) + " levels");
    open_.push_back(add(type));
    return true;
  }

  Json& root_;
  WideIntegers& wide_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
  std::size_t memberIndex_ = 0;
  std::vector<WideMember> wideMembers_;
};

// The block objects in a list and the lists below them, counted without reading
// them; whatever is no block object is left to the reader to report.
std::size_t countBlockObjects(const Json& list) {
  if (!list.is_array()) return 0;
  std::size_t count = 0;
  for (const Json& entry : list) {
    if (!entry.is_object()) continue;
    ++count;
    for (const char* key : {"children", "trueBranch", "falseBranch"})
      if (const auto inner = entry.find(key); inner != entry.end()) count += countBlockObjects(*inner);
  }
  return count;
}

QString suggestedName(const CanvasState& state) {
  if (state.diagrams()->empty()) return QStringLiteral("struktogramm.json");
  QStringList titles;
  titles.reserve(static_cast<qsizetype>(state.diagrams()->size()));
  for (const auto& diagram : *state.diagrams()) titles << QString::fromStdString(diagram->title());
  return joinDiagramTitlesForFilename(titles) + QStringLiteral(".json");
}

}  // namespace

FileDialogs& fileDialogs() { return *dialogSlot(); }

std::shared_ptr<FileDialogs> setFileDialogs(std::shared_ptr<FileDialogs> dialogs) {
  return std::exchange(dialogSlot(), std::move(dialogs));
}

namespace {

qint64 writeToFile(QFileDevice& file, const char* data, qint64 size) {
  return file.write(data, size);
}

std::mutex& fileWriteMutex() {
  static std::mutex mutex;
  return mutex;
}

FileWriteCall& fileWriteSlot() {
  static FileWriteCall call = writeToFile;
  return call;
}

FileWriteCall currentFileWrite() {
  const std::lock_guard lock(fileWriteMutex());
  return fileWriteSlot();
}

}  // namespace

FileWriteCall setFileWriteCall(FileWriteCall call) {
  const std::lock_guard lock(fileWriteMutex());
  return std::exchange(fileWriteSlot(), call ? std::move(call) : FileWriteCall(writeToFile));
}

void writeWholeFile(const QString& path, const QByteArray& bytes) {
  const FileWriteCall write = currentFileWrite();
  // Written beside the target and renamed over it only once complete. Unbuffered,
  // so that a full disk fails a write here: a buffered file only meets it in the
  // flush inside commit(), which then still renames the short file over the old one.
  QSaveFile file(path);
  const auto fail = [&](QString reason) {
    if (reason.isEmpty()) reason = QStringLiteral("the file system took only part of the data");
    file.cancelWriting();
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + reason.toStdString());
  };
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(file.errorString());
  // A short write is no error by itself; the next one gives the reason (ENOSPC).
  qint64 written = 0;
  while (written < bytes.size()) {
    const qint64 taken = write(file, bytes.constData() + written, bytes.size() - written);
    if (taken <= 0) fail(taken < 0 ? file.errorString() : QString());
    written += taken;
  }
  if (!file.commit()) fail(file.errorString());
}

QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (!file.isOpen() || file.error() != QFileDevice::NoError)
    throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                             file.errorString().toStdString());
  return bytes;
}

QByteArray JsonService::encode(const CanvasState& state) {
  // Strict UTF-8: a string that is not valid UTF-8 is an error, never patched.
  const std::string text =
      withFractions(state.toJson().dump(2, ' ', false, Json::error_handler_t::strict));
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

CanvasStatePtr JsonService::decode(const QByteArray& bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // The parser would skip a second one.
  if (text.starts_with(kByteOrderMark))
    throw std::runtime_error("the text starts with more than one byte-order mark");
  Json root;
  WideIntegers wideIntegers;
  ValueBuilder builder(root, wideIntegers);
  // The parser checks UTF-8 strictly: malformed bytes are a parse error.
  Json::sax_parse(text, &builder);
  if (!root.is_object()) throw FormatError("the top-level value is not an object");
  // A diagram too large to show is refused before its blocks are made.
  const auto canvas = root.find("canvas");
  if (canvas != root.end() && canvas->is_object()) {
    const auto diagrams = canvas->find("diagrams");
    if (diagrams != canvas->end() && diagrams->is_array()) {
      for (std::size_t i = 0; i < diagrams->size(); ++i) {
        const Json& diagram = (*diagrams)[i];
        const auto children = diagram.is_object() ? diagram.find("children") : diagram.end();
        if (!diagram.is_object() || children == diagram.end()) continue;
        const std::size_t blocks = countBlockObjects(*children);
        if (blocks > static_cast<std::size_t>(kMaxBlocksPerDiagram))
          throw FormatError("canvas.diagrams[" + std::to_string(i) + "]: " +
                            std::to_string(blocks) + " blocks, more than the " +
                            std::to_string(kMaxBlocksPerDiagram) + " one diagram can show");
      }
    }
  }
  return CanvasState::fromJson(root, wideIntegers);
}

void JsonService::exportToFile(CanvasStatePtr state, std::function<void(bool written)> done) {
  auto finish = [done = std::move(done)](bool written) {
    if (done) done(written);
  };
  try {
    if (!state) throw std::invalid_argument("no document");
    QByteArray bytes = encode(*state);
    fileDialogs().saveFile(
        QStringLiteral("Struktogramm speichern"), suggestedName(*state), QStringLiteral("json"),
        [bytes = std::move(bytes), finish](std::optional<QString> path) {
          bool written = false;
          try {
            if (path) {
              writeWholeFile(*path, bytes);
              written = true;
            }
          } catch (const std::exception& error) {
            reportExportError(error.what());
          }
          finish(written);
        });
  } catch (const std::exception& error) {
    reportExportError(error.what());
    finish(false);
  }
}

void JsonService::importFromFile(std::function<void(CanvasStatePtr)> done) {
  auto answer = [done = std::move(done)](CanvasStatePtr state) {
    if (done) done(std::move(state));
  };
  try {
    fileDialogs().openFile(QStringLiteral("json"), [answer](std::optional<QString> path) {
      CanvasStatePtr state;
      try {
        if (path) state = decode(readWholeFile(*path));
      } catch (const std::exception& error) {
        reportImportError(error.what());
      }
      answer(std::move(state));
    });
  } catch (const std::exception& error) {
    reportImportError(error.what());
    answer(nullptr);
  }
}

}  // namespace korvi
