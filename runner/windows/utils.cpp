/*
 * Console and command-line helpers for the Windows runner: a new console for stdout and stderr,
 * the arguments after the program name, and UTF-16 to UTF-8 conversion.
 */
#include "utils.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "korvi_engine.h"

void AttachDebugConsole() {
  if (!::AllocConsole()) {
    return;
  }
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) {
    _dup2(_fileno(stdout), 1);
  }
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) {
    _dup2(_fileno(stdout), 2);
  }
  // Resyncs the C++ streams and the engine's own output so that they also write to the new
  // console.
  std::ios::sync_with_stdio();
  KorviEngineResyncOutputStreams();
}

std::vector<std::string> CollectEntrypointArguments() {
  std::vector<std::string> arguments;
  int argc = 0;
  // A null result yields no arguments; otherwise the array is freed with LocalFree after the copy.
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr) {
    return arguments;
  }
  // The first argument is the program's own path; the engine does not get it.
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(WideToUtf8(argv[i]));
  }
  ::LocalFree(argv);
  return arguments;
}

std::string WideToUtf8(const wchar_t* text) {
  if (text == nullptr) {
    return std::string();
  }
  // With a length of -1 the count includes the terminator, so L"ab" gives 3 and length 2. A count
  // of 0 means the input is not valid UTF-16.
  const int withNull =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  const int length = withNull - 1;
  if (withNull == 0 || length == 0) {
    return std::string();
  }
  std::string result(static_cast<size_t>(length), '\0');
  const int inputLength = static_cast<int>(wcslen(text));
  const int converted = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, inputLength,
                                              result.data(), length, nullptr, nullptr);
  if (converted == 0) {
    return std::string();
  }
  return result;
}
