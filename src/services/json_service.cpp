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
#include <stdexcept>
#include <string>
#include <utility>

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

void writeWholeFile(const QString& path, const QByteArray& bytes) {
  // Written beside the target and renamed over it only once complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + reason);
  }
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
  std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The parser works without recursion, but copying, writing and freeing a value
  // recurse: refuse deep nesting while parsing, before such a value exists.
  const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start ||
         event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      throw std::runtime_error("JSON nests deeper than " + std::to_string(kMaxJsonDepth) +
                               " levels");
    return true;
  };
  // The parser checks UTF-8 strictly: malformed bytes are a parse error.
  const Json root = Json::parse(text, limitDepth);
  if (!root.is_object()) throw FormatError("the top-level value is not an object");
  return CanvasState::fromJson(root);
}

void JsonService::exportToFile(CanvasStatePtr state, std::function<void()> done) {
  auto finish = [done = std::move(done)] {
    if (done) done();
  };
  try {
    if (!state) throw std::invalid_argument("no document");
    QByteArray bytes = encode(*state);
    fileDialogs().saveFile(
        QStringLiteral("Struktogramm speichern"), suggestedName(*state), QStringLiteral("json"),
        [bytes = std::move(bytes), finish](std::optional<QString> path) {
          try {
            if (path) writeWholeFile(*path, bytes);
          } catch (const std::exception& error) {
            reportExportError(error.what());
          }
          finish();
        });
  } catch (const std::exception& error) {
    reportExportError(error.what());
    finish();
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
