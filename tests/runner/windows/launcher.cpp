// Starts a program with a command line written exactly as given, for arguments that
// a shell cannot pass (such as an unpaired UTF-16 surrogate). "%uXXXX" in the
// command line stands for the UTF-16 code unit XXXX, "%%" for "%".
//   korvi_launch.exe PROGRAM COMMAND-LINE
// Exits with the program's exit code, or 255 when it cannot be started.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Unescape(const wchar_t* text) {
  std::wstring out;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    if (c[0] == L'%' && c[1] == L'%') {
      out += L'%';
      ++c;
    } else if (c[0] == L'%' && c[1] == L'u' && std::wcslen(c) >= 6) {
      out += static_cast<wchar_t>(std::wcstoul(std::wstring(c + 2, 4).c_str(), nullptr, 16));
      c += 5;
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fwprintf(stderr, L"usage: korvi_launch PROGRAM COMMAND-LINE\n");
    return 255;
  }
  std::wstring commandLine = Unescape(argv[2]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fwprintf(stderr, L"korvi_launch: cannot start %ls (error %lu)\n", argv[1],
                  ::GetLastError());
    return 255;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 255;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}
