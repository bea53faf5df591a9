// What the Wine tests need to know of, or do to, the runner's window from inside
// Windows: korvi_window_tool geometry | popups | colorset | reveal MS X Y [X Y ...] |
//          grow STEPS DX DY MS
//   geometry  prints the window and its client area in screen pixels (JSON), and
//             whether it is visible; exit code 1 while there is no such window
//   popups    prints the visible windows of the runner's process besides its own
//             window (tooltips, menus), one a line: "LEFT TOP RIGHT BOTTOM CLASS"
//   colorset  announces a change of the app theme to all top-level windows, as
//             the system does when the user switches between light and dark
//   reveal    waits up to two minutes for the window to become visible, then
//             reads the screen at the given client points for MS milliseconds as
//             fast as it can; prints "T X Y R G B" (T in milliseconds since the
//             reveal) for each point's first colour and each change of it;
//             exit code 1 when the window never became visible
//   grow      grows the visible window STEPS times by DX and DY pixels; after each
//             step reads the screen for MS milliseconds at three points of what
//             the step uncovered (the middle of the strip gained on the right, of
//             the one gained below, and of the corner where they meet); prints
//             "S T X Y R G B" (S the step from 1, T in milliseconds since the
//             resize returned, X Y in the client area) for each point's first
//             colour and each change of it, and "S size MS W H" for the time the
//             resize took and the client size after it; exit code 1 when there
//             is no visible window
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

HWND runnerWindow() { return FindWindowW(L"ENGINE_RUNNER_WIN32_WINDOW", L"korvi_designer"); }

double millisecondsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

int watchReveal(int argc, char** argv) {
  if (argc < 5 || argc % 2 == 0) return 2;
  const double duration = std::atof(argv[2]);
  std::vector<POINT> points;
  for (int i = 3; i + 1 < argc; i += 2) points.push_back({std::atol(argv[i]), std::atol(argv[i + 1])});
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  HWND window = nullptr;
  while (!(window = runnerWindow()) || !IsWindowVisible(window)) {
    if (millisecondsSince(start) > 120000) return 1;
  }
  QueryPerformanceCounter(&start);
  HDC screen = GetDC(nullptr);
  std::vector<COLORREF> last(points.size(), CLR_INVALID);
  while (millisecondsSince(start) < duration) {
    for (size_t i = 0; i < points.size(); ++i) {
      POINT at = points[i];
      ClientToScreen(window, &at);
      const COLORREF colour = GetPixel(screen, at.x, at.y);
      if (colour == last[i]) continue;
      last[i] = colour;
      std::printf("%.1f %ld %ld %d %d %d\n", millisecondsSince(start), points[i].x, points[i].y,
                  GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }
  }
  ReleaseDC(nullptr, screen);
  return 0;
}

int growWindow(int argc, char** argv) {
  if (argc != 6) return 2;
  const int steps = std::atoi(argv[2]);
  const int dx = std::atoi(argv[3]);
  const int dy = std::atoi(argv[4]);
  const double duration = std::atof(argv[5]);
  HWND window = runnerWindow();
  if (!window || !IsWindowVisible(window)) return 1;
  HDC screen = GetDC(nullptr);
  for (int step = 1; step <= steps; ++step) {
    RECT outer{}, before{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &before);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    // The window's thread has handled the resize (and its WM_SIZE) when this returns.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const double took = millisecondsSince(start);
    QueryPerformanceCounter(&start);
    RECT after{};
    GetClientRect(window, &after);
    std::printf("%d size %.1f %ld %ld\n", step, took, after.right, after.bottom);
    const LONG rightX = (before.right + after.right) / 2, belowY = (before.bottom + after.bottom) / 2;
    const POINT points[] = {{rightX, before.bottom / 2}, {before.right / 2, belowY}, {rightX, belowY}};
    COLORREF last[3] = {CLR_INVALID, CLR_INVALID, CLR_INVALID};
    while (millisecondsSince(start) < duration) {
      for (int i = 0; i < 3; ++i) {
        POINT at = points[i];
        ClientToScreen(window, &at);
        const COLORREF colour = GetPixel(screen, at.x, at.y);
        if (colour == last[i]) continue;
        last[i] = colour;
        std::printf("%d %.1f %ld %ld %d %d %d\n", step, millisecondsSince(start), points[i].x,
                    points[i].y, GetRValue(colour), GetGValue(colour), GetBValue(colour));
      }
    }
  }
  ReleaseDC(nullptr, screen);
  return 0;
}

int listPopups() {
  HWND window = runnerWindow();
  if (!window) return 1;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  struct Search {
    HWND window;
    DWORD process;
  } search{window, process};
  EnumWindows(
      [](HWND candidate, LPARAM data) -> BOOL {
        const auto& search = *reinterpret_cast<const Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (candidate == search.window || owner != search.process || !IsWindowVisible(candidate))
          return TRUE;
        RECT rect{};
        GetWindowRect(candidate, &rect);
        wchar_t name[256] = {};
        GetClassNameW(candidate, name, 256);
        std::printf("%ld %ld %ld %ld %ls\n", rect.left, rect.top, rect.right, rect.bottom, name);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "reveal") == 0) return watchReveal(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "grow") == 0) return growWindow(argc, argv);
  if (argc != 2) return 2;
  if (std::strcmp(argv[1], "popups") == 0) return listPopups();
  if (std::strcmp(argv[1], "colorset") == 0) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    return 0;
  }
  HWND window = runnerWindow();
  if (!window) return 1;
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("{\"window\": [%ld, %ld, %ld, %ld], \"client\": [%ld, %ld, %ld, %ld], "
              "\"visible\": %s}\n",
              outer.left, outer.top, outer.right, outer.bottom, origin.x, origin.y,
              client.right - client.left, client.bottom - client.top,
              IsWindowVisible(window) ? "true" : "false");
  return 0;
}
