#pragma once

// Saving the document to a JSON file and opening one, through file dialogs.
//
// The save text is the document's JSON value with a two-space indent, UTF-8
// without byte-order mark and no line feed after the final brace; every
// floating-point value keeps a fraction (40.0, 1.0e+15). Every failure
// ends in one "JSON export error: " or "JSON import error: " line on the debug
// output; the document itself is never touched here.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "models/canvas_state.h"

namespace korvi {

// The native file dialogs, the one part that tests replace. Both are
// asynchronous: `done` runs once, later, on the UI thread.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen path, or none when the user cancelled. `extension` without dot.
  virtual void saveFile(const QString& title, const QString& suggestedName,
                        const QString& extension,
                        std::function<void(std::optional<QString> path)> done) = 0;
  // The one chosen existing file, or none when the user cancelled.
  virtual void openFile(const QString& extension,
                        std::function<void(std::optional<QString> path)> done) = 0;
};

// The dialogs in use: Qt's own unless replaced. Replacing returns the previous.
FileDialogs& fileDialogs();
std::shared_ptr<FileDialogs> setFileDialogs(std::shared_ptr<FileDialogs> dialogs);

// Writes `bytes` as the whole file at `path`: the save and every export go
// through it. A failure part-way, a full disk included, leaves any old file in
// place. Throws std::runtime_error with the file system's reason. Any thread.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// How the writer hands bytes to the file system: the bytes taken, or -1. Tests
// replace it to fail like a full disk; replacing returns the previous one.
using FileWriteCall = std::function<qint64(QFileDevice& file, const char* data, qint64 size)>;
FileWriteCall setFileWriteCall(FileWriteCall call);
// The whole file. Throws std::runtime_error with the file system's reason.
QByteArray readWholeFile(const QString& path);

class JsonService {
 public:
  // Deepest nesting of JSON arrays and objects an opened file may have: the
  // deepest block tree the document reader accepts (each level a list and a
  // block object, below the root, canvas, diagram list and diagram) fits in it.
  static constexpr int kMaxJsonDepth = 2 * kMaxElementDepth + 16;
  // Most blocks one diagram of an opened file may hold: its frame builds a view
  // for each, and one of this size takes some hundred MiB.
  static constexpr int kMaxBlocksPerDiagram = 100'000;

  // The save text of a document. Throws when a value cannot be written.
  static QByteArray encode(const CanvasState& state);
  // The document of a save text (an optional UTF-8 byte-order mark is skipped).
  // Throws on malformed UTF-8 or JSON, too deep nesting, a top-level value that
  // is not an object, a diagram of too many blocks and every fault the document
  // reader finds.
  static CanvasStatePtr decode(const QByteArray& bytes);

  // Builds the text now, asks for a path ("Struktogramm speichern") and writes
  // the file. `done` runs at the end, whatever the outcome, and tells whether
  // the file was written.
  static void exportToFile(CanvasStatePtr state, std::function<void(bool written)> done = {});
  // Asks for a file and reads it; `done` gets the document or nullptr
  // (cancelled or failed).
  static void importFromFile(std::function<void(CanvasStatePtr)> done);
};

}  // namespace korvi
