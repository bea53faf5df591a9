// Starts a program with a command line written exactly as given, for arguments that
// a shell cannot pass (such as an unpaired UTF-16 surrogate). "%uXXXX" in the
// command line stands for the UTF-16 code unit XXXX, "%%" for "%". Registry values
// under HKEY_CURRENT_USER that the program reads at start are set first, in the same
// process, which is much quicker under Wine than a run of reg.exe for each.
//   korvi_launch.exe [SETTING...] PROGRAM COMMAND-LINE
//   SETTING: --dword KEY NAME NUMBER | --string KEY NAME TEXT | --delete KEY NAME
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

// Applies one setting at argv[i]; returns how many arguments it took, 0 if none.
int ApplySetting(int argc, wchar_t** argv, int i) {
  const std::wstring option = argv[i];
  if (option == L"--delete" && i + 2 < argc) {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, argv[i + 1], argv[i + 2]);
    return 3;
  }
  if (option == L"--dword" && i + 3 < argc) {
    const DWORD value = static_cast<DWORD>(std::wcstoul(argv[i + 3], nullptr, 10));
    ::RegSetKeyValueW(HKEY_CURRENT_USER, argv[i + 1], argv[i + 2], REG_DWORD, &value,
                      sizeof(value));
    return 4;
  }
  if (option == L"--string" && i + 3 < argc) {
    const DWORD size = static_cast<DWORD>((std::wcslen(argv[i + 3]) + 1) * sizeof(wchar_t));
    ::RegSetKeyValueW(HKEY_CURRENT_USER, argv[i + 1], argv[i + 2], REG_SZ, argv[i + 3], size);
    return 4;
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int next = 1;
  while (next < argc) {
    const int taken = ApplySetting(argc, argv, next);
    if (taken == 0) {
      break;
    }
    next += taken;
  }
  if (argc - next != 2) {
    std::fwprintf(stderr, L"usage: korvi_launch [SETTING...] PROGRAM COMMAND-LINE\n");
    return 255;
  }
  const wchar_t* program = argv[next];
  std::wstring commandLine = Unescape(argv[next + 1]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::fwprintf(stderr, L"korvi_launch: cannot start %ls (error %lu)\n", program,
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
