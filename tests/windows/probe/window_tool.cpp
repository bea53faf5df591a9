// What the Wine tests need to know of, or do to, the runner's window from inside
// Windows: korvi_window_tool geometry | colorset
//   geometry  prints the window and its client area in screen pixels (JSON), and
//             whether it is visible; exit code 1 while there is no such window
//   colorset  announces a change of the app theme to all top-level windows, as
//             the system does when the user switches between light and dark
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (std::strcmp(argv[1], "colorset") == 0) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                        reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    return 0;
  }
  HWND window = FindWindowW(L"ENGINE_RUNNER_WIN32_WINDOW", L"korvi_designer");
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
