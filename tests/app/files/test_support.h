#pragma once

// What the file and export tests share: captured debug lines, dialogs that answer
// from a script, and waiting for asynchronous results.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "services/json_service.h"
#include "view_test_support.h"

namespace korvi::test {

using testing::waitUntil;

// Collects every debug line while it lives.
class DebugCapture {
 public:
  DebugCapture() {
    active() = this;
    previous_ = qInstallMessageHandler(&DebugCapture::handle);
  }
  ~DebugCapture() {
    qInstallMessageHandler(previous_);
    active() = nullptr;
  }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  const QStringList& lines() const { return lines_; }
  // The lines that start with `prefix`.
  QStringList startingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : lines_)
      if (line.startsWith(prefix)) found << line;
    return found;
  }

 private:
  static DebugCapture*& active() {
    static DebugCapture* capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (active()) active()->lines_ << message;
  }

  QtMessageHandler previous_ = nullptr;
  QStringList lines_;
};

// Answers each dialog with the path set beforehand (none: cancelled), later,
// as a real dialog would, and records what it was asked.
class StubDialogs : public FileDialogs {
 public:
  struct Request {
    QString title;  // empty for the open dialog
    QString suggestedName;
    QString extension;
  };

  std::optional<QString> answer;
  bool broken = false;  // the dialog itself fails
  std::optional<Request> lastRequest;
  int requests = 0;

  void saveFile(const QString& title, const QString& suggestedName, const QString& extension,
                std::function<void(std::optional<QString>)> done) override {
    record({title, suggestedName, extension}, std::move(done));
  }
  void openFile(const QString& extension,
                std::function<void(std::optional<QString>)> done) override {
    record({QString(), QString(), extension}, std::move(done));
  }

 private:
  void record(Request request, std::function<void(std::optional<QString>)> done) {
    lastRequest = std::move(request);
    ++requests;
    if (broken) throw std::runtime_error("the dialog cannot open");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), path = answer] { done(path); },
        Qt::QueuedConnection);
  }
};

// Installs stub dialogs for the life of the object.
class ScopedDialogs {
 public:
  ScopedDialogs() : stub_(std::make_shared<StubDialogs>()), previous_(setFileDialogs(stub_)) {}
  ~ScopedDialogs() { setFileDialogs(previous_); }
  StubDialogs& operator*() const { return *stub_; }
  StubDialogs* operator->() const { return stub_.get(); }

 private:
  std::shared_ptr<StubDialogs> stub_;
  std::shared_ptr<FileDialogs> previous_;
};

}  // namespace korvi::test
