// Starts a program with a command line written exactly as given, for arguments that
// a shell cannot pass (such as an unpaired UTF-16 surrogate). "%uXXXX" in the
// command line stands for the UTF-16 code unit XXXX, "%%" for "%". Registry values
// under HKEY_CURRENT_USER that the program reads at start are set first, in the same
// process, which is much quicker under Wine than a run of reg.exe for each.
//   korvi_launch.exe [SETTING...] [MODE...] PROGRAM COMMAND-LINE
//   SETTING: --dword KEY NAME NUMBER | --string KEY NAME TEXT | --delete KEY NAME
//   MODE:    --console   the launcher opens a console of its own first and writes
//                        "korvi-launch parent-console" to it (a command prompt)
//            --detached  the program gets no console (DETACHED_PROCESS); its standard
//                        handles are the NUL device, for Wine's C runtime
//                        reopens no stream that starts without a handle
//            --debugger  the launcher debugs the program (IsDebuggerPresent is true)
// Prints the program's whole exit code and exits with it, or with 255 when the
// program cannot be started.
#include <windows.h>

#include <cstdio>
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

void OpenOwnConsole() {
  ::FreeConsole();
  ::AllocConsole();
  HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
  const wchar_t line[] = L"korvi-launch parent-console\r\n";
  DWORD written = 0;
  ::WriteConsoleW(console, line, static_cast<DWORD>(std::wcslen(line)), &written, nullptr);
  ::CloseHandle(console);
}

// Runs the debuggee until it ends, letting it handle its own exceptions.
void Debug() {
  for (;;) {
    DEBUG_EVENT event = {};
    if (!::WaitForDebugEvent(&event, INFINITE)) {
      return;
    }
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile != nullptr) {
          ::CloseHandle(event.u.CreateProcessInfo.hFile);
        }
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr) {
          ::CloseHandle(event.u.LoadDll.hFile);
        }
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
          status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      default:
        break;
    }
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      return;
    }
  }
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
  DWORD flags = 0;
  for (; next < argc; ++next) {
    const std::wstring mode = argv[next];
    if (mode == L"--console") {
      OpenOwnConsole();
    } else if (mode == L"--detached") {
      flags |= DETACHED_PROCESS;
    } else if (mode == L"--debugger") {
      flags |= DEBUG_ONLY_THIS_PROCESS;
    } else {
      break;
    }
  }
  if (argc - next != 2) {
    std::fwprintf(stderr, L"usage: korvi_launch [SETTING...] [MODE...] PROGRAM COMMAND-LINE\n");
    return 255;
  }
  const wchar_t* program = argv[next];
  std::wstring commandLine = Unescape(argv[next + 1]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  const bool detached = (flags & DETACHED_PROCESS) != 0;
  if (detached) {
    // One handle for each stream: closing one of them leaves the others alone.
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE* streams[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
    for (HANDLE* stream : streams) {
      *stream = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                              nullptr);
    }
    startup.dwFlags = STARTF_USESTDHANDLES;
  }
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(program, commandLine.data(), nullptr, nullptr, detached, flags, nullptr,
                        nullptr, &startup, &process)) {
    std::fwprintf(stderr, L"korvi_launch: cannot start %ls (error %lu)\n", program,
                  ::GetLastError());
    return 255;
  }
  if ((flags & DEBUG_ONLY_THIS_PROCESS) != 0) {
    Debug();
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 255;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  std::printf("korvi_launch: exit code 0x%08lx\n", exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}
