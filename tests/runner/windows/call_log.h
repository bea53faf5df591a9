#ifndef TESTS_RUNNER_WINDOWS_CALL_LOG_H_
#define TESTS_RUNNER_WINDOWS_CALL_LOG_H_

#include <windows.h>

#include <cstdint>
#include <string>

// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& value);
std::string Utf8Of(const wchar_t* text);

// One line of the test engine's call log: a JSON object, written in one piece so
// that a process that dies leaves whole lines behind.
class LogLine {
 public:
  explicit LogLine(const char* call);
  LogLine& Text(const char* key, const std::string& value);
  LogLine& Text(const char* key, const wchar_t* value);
  LogLine& Null(const char* key);
  LogLine& Int(const char* key, int64_t value);
  LogLine& Bool(const char* key, bool value);
  LogLine& Rect(const char* key, const RECT& rect);
  // Bytes as lowercase hex, so that the test sees exactly what arrived.
  LogLine& Hex(const char* key, const std::string& bytes);
  LogLine& HexList(const char* key, int count, const char* const* items);
  void Write();

 private:
  LogLine& Key(const char* key);
  std::string text_;
};

#endif  // TESTS_RUNNER_WINDOWS_CALL_LOG_H_
