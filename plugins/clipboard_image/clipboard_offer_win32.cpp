// The Windows clipboard, natively: the registered format "PNG" with the file's
// bytes, and CF_DIBV5 (from which the system makes CF_DIB and CF_BITMAP)
// rendered only when a program asks for it. The owner of the clipboard is a
// message-only window on a thread of its own, so a paste elsewhere is answered
// whatever the UI thread is doing, and the UI thread never decodes a picture
// that nobody pastes.
#include <windows.h>

#include <QImage>

#include <cstring>

#include "clipboard_offer.h"

namespace korvi::clipboard_image {
namespace {

constexpr wchar_t kOwnerClass[] = L"KorviClipboardImageOwner";
// Sent to the owner window: lParam is the const QByteArray* to offer.
constexpr UINT kOffer = WM_APP + 1;
// Sent to the owner window: destroy yourself (rendering what is still due).
constexpr UINT kClose = WM_APP + 2;

enum OfferResult : LRESULT { kOffered = 0, kBusy = 1, kNoMemory = 2, kRefused = 3 };

UINT pngFormat() {
  static const UINT format = RegisterClipboardFormatW(L"PNG");
  return format;
}

HINSTANCE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&pngFormat), &module);
  return module;
}

HGLOBAL copyToGlobal(const QByteArray& bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes.size()));
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(target, bytes.constData(), static_cast<size_t>(bytes.size()));
  GlobalUnlock(memory);
  return memory;
}

// A bottom-up 32-bit BITMAPV5HEADER DIB with straight alpha in sRGB, the form
// that programs pasting bitmaps read best; null when it cannot be made.
HGLOBAL dibV5(const QByteArray& png) {
  const QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return nullptr;
  const SIZE_T stride = static_cast<SIZE_T>(image.width()) * 4;
  const SIZE_T bits = stride * static_cast<SIZE_T>(image.height());
  if (bits > MAXDWORD - sizeof(BITMAPV5HEADER)) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPV5HEADER) + bits);
  if (!memory) return nullptr;
  auto* header = static_cast<BITMAPV5HEADER*>(GlobalLock(memory));
  if (!header) {
    GlobalFree(memory);
    return nullptr;
  }
  *header = BITMAPV5HEADER{};
  header->bV5Size = sizeof(BITMAPV5HEADER);
  header->bV5Width = image.width();
  header->bV5Height = image.height();
  header->bV5Planes = 1;
  header->bV5BitCount = 32;
  header->bV5Compression = BI_BITFIELDS;
  header->bV5SizeImage = static_cast<DWORD>(bits);
  header->bV5XPelsPerMeter = image.dotsPerMeterX();
  header->bV5YPelsPerMeter = image.dotsPerMeterY();
  // Format_ARGB32 is 0xAARRGGBB per pixel, which these masks describe.
  header->bV5RedMask = 0x00FF0000;
  header->bV5GreenMask = 0x0000FF00;
  header->bV5BlueMask = 0x000000FF;
  header->bV5AlphaMask = 0xFF000000;
  header->bV5CSType = 0x73524742;  // LCS_sRGB, a multi-character constant in the headers
  header->bV5Intent = LCS_GM_IMAGES;
  auto* rows = reinterpret_cast<unsigned char*>(header + 1);
  const int height = image.height();
  for (int y = 0; y < height; ++y)
    std::memcpy(rows + static_cast<SIZE_T>(height - 1 - y) * stride, image.constScanLine(y),
                stride);
  GlobalUnlock(memory);
  return memory;
}

// Everything below but start() and stop() runs on the owner thread.
class ClipboardOwner {
 public:
  static ClipboardOwner& instance() {
    static ClipboardOwner owner;
    return owner;
  }

  std::optional<std::string> offer(const QByteArray& png) {
    if (!start()) return "cannot start the clipboard owner";
    switch (SendMessageW(window_, kOffer, 0, reinterpret_cast<LPARAM>(&png))) {
      case kOffered:
        return std::nullopt;
      case kBusy:
        return "the clipboard is held by another program";
      case kNoMemory:
        return "not enough memory for the clipboard";
      default:
        return "the clipboard refused the picture";
    }
  }

  // Ends the owner thread; its window renders the bitmap first if it still
  // owns the clipboard, so the picture can be pasted after the program ends.
  void stop() {
    if (!thread_) return;
    SendMessageW(window_, kClose, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    window_ = nullptr;
  }

 private:
  bool start() {
    if (thread_) return true;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ready) return false;
    started_ = ready;
    thread_ = CreateThread(nullptr, 0, &ClipboardOwner::run, this, 0, nullptr);
    if (thread_) WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    started_ = nullptr;
    if (thread_ && !window_) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return thread_ != nullptr;
  }

  static DWORD WINAPI run(void* parameter) {
    auto* self = static_cast<ClipboardOwner*>(parameter);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &ClipboardOwner::windowProc;
    windowClass.hInstance = thisModule();
    windowClass.lpszClassName = kOwnerClass;
    if (RegisterClassW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
      self->window_ = CreateWindowExW(0, kOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      windowClass.hInstance, nullptr);
    if (self->window_)
      SetWindowLongPtrW(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetEvent(self->started_);
    if (!self->window_) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
  }

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<ClipboardOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
      case kOffer:
        return self->put(window, *reinterpret_cast<const QByteArray*>(lparam));
      case WM_RENDERFORMAT:
        // The clipboard is open for the program that asks.
        if (wparam == CF_DIBV5) self->renderBitmap();
        return 0;
      case WM_RENDERALLFORMATS:
        if (!self->bitmapDue_) return 0;
        if (OpenClipboard(window)) {
          if (GetClipboardOwner() == window) self->renderBitmap();
          CloseClipboard();
        }
        return 0;
      case WM_DESTROYCLIPBOARD:
        self->png_.clear();
        self->bitmapDue_ = false;
        return 0;
      case kClose:
        DestroyWindow(window);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
  }

  OfferResult put(HWND window, const QByteArray& png) {
    // Another program may hold the clipboard for a moment.
    bool opened = false;
    for (int attempt = 0; attempt < 20 && !(opened = OpenClipboard(window)); ++attempt) Sleep(10);
    if (!opened) return kBusy;
    OfferResult result = kRefused;
    if (EmptyClipboard()) {
      HGLOBAL bytes = copyToGlobal(png);
      if (!bytes) {
        result = kNoMemory;
      } else if (!SetClipboardData(pngFormat(), bytes)) {
        GlobalFree(bytes);
      } else {
        png_ = png;
        bitmapDue_ = true;
        SetClipboardData(CF_DIBV5, nullptr);
        result = kOffered;
      }
    }
    CloseClipboard();
    return result;
  }

  void renderBitmap() {
    if (!bitmapDue_) return;
    bitmapDue_ = false;
    if (HGLOBAL dib = dibV5(png_); dib && !SetClipboardData(CF_DIBV5, dib)) GlobalFree(dib);
  }

  HANDLE thread_ = nullptr;
  HANDLE started_ = nullptr;
  HWND window_ = nullptr;
  QByteArray png_;
  bool bitmapDue_ = false;
};

}  // namespace

std::optional<std::string> offerPng(const QByteArray& png) {
  return ClipboardOwner::instance().offer(png);
}

void releaseClipboard() { ClipboardOwner::instance().stop(); }

}  // namespace korvi::clipboard_image
