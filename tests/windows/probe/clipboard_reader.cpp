// Reads the Windows clipboard as a program that pastes would:
// korvi_clipboard_reader sequence | stay | FOLDER
//   sequence  prints the clipboard's sequence number and touches nothing
//   stay      runs until it is ended, as another program on the desktop would:
//             under Wine the clipboard lasts only while some program runs
//   FOLDER    prints one line "format ID NAME" per format on offer, in the
//             clipboard's order (NAME is the registered name, or CF_... for the
//             predefined ones), and writes the data of "PNG" to
//             FOLDER\clipboard.png and that of CF_DIB and CF_DIBV5 to
//             FOLDER\clipboard.dib and FOLDER\clipboard.dibv5 (a file is missing
//             when its format gives no data); exit code 1 when the clipboard
//             cannot be opened within ten seconds
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring formatName(UINT format) {
  switch (format) {
    case CF_TEXT: return L"CF_TEXT";
    case CF_BITMAP: return L"CF_BITMAP";
    case CF_OEMTEXT: return L"CF_OEMTEXT";
    case CF_DIB: return L"CF_DIB";
    case CF_UNICODETEXT: return L"CF_UNICODETEXT";
    case CF_LOCALE: return L"CF_LOCALE";
    case CF_DIBV5: return L"CF_DIBV5";
    default: break;
  }
  wchar_t name[256];
  const int length = GetClipboardFormatNameW(format, name, 256);
  return length > 0 ? std::wstring(name, static_cast<size_t>(length)) : L"?";
}

void save(UINT format, const std::wstring& path) {
  HANDLE data = GetClipboardData(format);
  if (!data) return;
  const SIZE_T size = GlobalSize(data);
  const void* bytes = GlobalLock(data);
  if (!bytes) return;
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
  }
  GlobalUnlock(data);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::wstring folder = argv[1];
  if (folder == L"stay") {
    Sleep(INFINITE);
    return 0;
  }
  if (folder == L"sequence") {
    std::printf("%lu\n", GetClipboardSequenceNumber());
    return 0;
  }
  // The program that copied may still hold the clipboard for a moment.
  bool opened = false;
  for (int attempt = 0; attempt < 200 && !(opened = OpenClipboard(nullptr)); ++attempt) Sleep(50);
  if (!opened) return 1;
  for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
    std::printf("format %u %ls\n", format, formatName(format).c_str());
  save(RegisterClipboardFormatW(L"PNG"), folder + L"\\clipboard.png");
  save(CF_DIB, folder + L"\\clipboard.dib");
  save(CF_DIBV5, folder + L"\\clipboard.dibv5");
  CloseClipboard();
  std::fflush(stdout);
  return 0;
}
