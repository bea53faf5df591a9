/*
 * Builds one-line JSON records of engine calls and appends each to the file named by
 * KORVI_TEST_ENGINE_LOG. A LogLine starts as an open object holding the call name and a
 * GetTickCount64 stamp. Each typed setter goes through Key, which adds a comma, the quoted key and
 * a colon, and then appends its value. Write closes the object and appends it with a newline, and
 * writes nothing when the variable is unset or the file cannot be opened. Text is escaped by
 * JsonString, wide strings pass through Utf8Of first, and raw bytes become lowercase hex.
 */
#include "call_log.h"

#include <cstdio>
#include <cstdlib>

std::string JsonString(const std::string& value) {
  std::string out = "\"";
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Utf8Of(const wchar_t* text) {
  // With a null buffer and length -1 the call returns the size including the terminator, so 1
  // means empty input and 0 means failure.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) {
    return std::string();
  }
  // size - 1 leaves out the terminator; the second call writes it into the slot std::string keeps
  // after its last character.
  std::string out(static_cast<size_t>(size - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

namespace {

std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    // High nibble first: byte 0xA5 becomes "a5".
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

LogLine::LogLine(const char* call) {
  text_ = "{\"call\":" + JsonString(call) + ",\"ms\":" + std::to_string(::GetTickCount64());
}

LogLine& LogLine::Key(const char* key) {
  text_ += ",";
  text_ += JsonString(key);
  text_ += ":";
  return *this;
}

LogLine& LogLine::Text(const char* key, const std::string& value) {
  Key(key).text_ += JsonString(value);
  return *this;
}

LogLine& LogLine::Text(const char* key, const wchar_t* value) {
  if (value == nullptr) {
    // A null wide string is logged as JSON null, not as an empty string.
    return Null(key);
  }
  return Text(key, Utf8Of(value));
}

LogLine& LogLine::Null(const char* key) {
  Key(key).text_ += "null";
  return *this;
}

LogLine& LogLine::Int(const char* key, int64_t value) {
  Key(key).text_ += std::to_string(value);
  return *this;
}

LogLine& LogLine::Bool(const char* key, bool value) {
  Key(key).text_ += value ? "true" : "false";
  return *this;
}

LogLine& LogLine::Rect(const char* key, const RECT& rect) {
  Key(key).text_ += "[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                    std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]";
  return *this;
}

LogLine& LogLine::Hex(const char* key, const std::string& bytes) {
  Key(key).text_ += JsonString(HexOf(bytes));
  return *this;
}

LogLine& LogLine::HexList(const char* key, int count, const char* const* items) {
  if (items == nullptr) {
    return Null(key);
  }
  Key(key).text_ += "[";
  for (int i = 0; i < count; ++i) {
    // A comma goes before every item but the first; a null item is logged as an empty string.
    text_ += (i ? "," : "") + JsonString(HexOf(items[i] ? items[i] : ""));
  }
  text_ += "]";
  return *this;
}

void LogLine::Write() {
  wchar_t path[MAX_PATH];
  // Logging is off when the variable is not set.
  if (::GetEnvironmentVariableW(L"KORVI_TEST_ENGINE_LOG", path, MAX_PATH) == 0) {
    return;
  }
  // OPEN_ALWAYS creates the file for the first line, and FILE_APPEND_DATA puts every write at its
  // end.
  HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  // The closing brace is added only here, so text_ stays open for more fields until Write.
  const std::string line = text_ + "}\n";
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
}
