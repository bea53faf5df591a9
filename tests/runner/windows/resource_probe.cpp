// Prints the resources of an executable as one JSON object: the icon group 101,
// the version resource and the application manifest.
//   korvi_resource_probe.exe PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "call_log.h"

namespace {

#pragma pack(push, 2)
// One icon group entry; with 2-byte packing it takes 14 bytes, so an array of these lies back to
// back right after the header, and id names the separate icon image resource (type 3) that holds
// the pixels.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
// The 6-byte head of the icon group resource; count says how many IconGroupEntry records follow
// it.
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
#pragma pack(pop)

// Two lowercase hex digits per byte, high nibble first, so 0xA5 gives "a5"; a count of 0 gives an
// empty string.
std::string HexOf(const BYTE* bytes, int count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// FindResourceW takes the name before the type. When the resource is absent this returns nullptr
// and leaves *size untouched, so callers start size at 0.
const void* Resource(HMODULE module, const wchar_t* type, const wchar_t* name, DWORD* size) {
  HRSRC info = ::FindResourceW(module, name, type);
  if (info == nullptr) {
    return nullptr;
  }
  *size = ::SizeofResource(module, info);
  return ::LockResource(::LoadResource(module, info));
}

// Yields the JSON text null when the executable has no icon group 101, otherwise an array with one
// object per entry.
std::string Icons(HMODULE module) {
  DWORD size = 0;
  auto* group = static_cast<const IconGroupHeader*>(
      Resource(module, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(101), &size));
  if (group == nullptr) {
    return "null";
  }
  auto* entries = reinterpret_cast<const IconGroupEntry*>(group + 1);
  std::string out = "[";
  for (WORD i = 0; i < group->count; ++i) {
    DWORD imageSize = 0;
    auto* image = static_cast<const BITMAPINFOHEADER*>(
        Resource(module, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(entries[i].id), &imageSize));
    // A width byte of 0 in the group entry stands for 256 pixels.
    const int width = entries[i].width == 0 ? 256 : entries[i].width;
    out += (i ? "," : "") + std::string("{\"size\":") + std::to_string(width) +
           ",\"group_bits\":" + std::to_string(entries[i].bitCount) +
           ",\"image_bits\":" + std::to_string(image ? image->biBitCount : 0) +
           ",\"image_width\":" + std::to_string(image ? image->biWidth : 0);
    // The colour and alpha of the small images, rows from the bottom up.
    if (image != nullptr && image->biBitCount == 32 && width <= 32 &&
        imageSize >= image->biSize + static_cast<DWORD>(width * width * 4)) {
      // The pixels start right after the bitmap header: a 16-pixel image gives 16*16*4 = 1024
      // bytes, 2048 hex digits. The condition above makes sure the resource holds that many.
      out += ",\"bgra\":\"" +
             HexOf(reinterpret_cast<const BYTE*>(image) + image->biSize, width * width * 4) + "\"";
    }
    out += "}";
  }
  return out + "]";
}

// Reads the version resource by file path, not through the loaded module; yields null when the
// file has none.
std::string Version(const wchar_t* path) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) {
    return "null";
  }
  std::vector<BYTE> data(size);
  ::GetFileVersionInfoW(path, 0, size, data.data());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  std::string out = "{";
  if (::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
    const DWORD parts[] = {fixed->dwFileVersionMS, fixed->dwFileVersionLS,
                           fixed->dwProductVersionMS, fixed->dwProductVersionLS};
    std::string numbers;
    for (int i = 0; i < 4; ++i) {
      // Each DWORD splits into its high and low WORD. For example, 0x00010002 gives "1,2". The
      // first pass opens "file", the third closes it and opens "product", giving
      // "file":[a,b,c,d],"product":[e,f,g,h].
      numbers += std::string(i == 0 ? "\"file\":[" : i == 2 ? "],\"product\":[" : ",") +
                 std::to_string(HIWORD(parts[i])) + "," + std::to_string(LOWORD(parts[i]));
    }
    numbers += "]";
    out += numbers;
  }
  WORD* translation = nullptr;
  // At least 4 bytes are needed for one language WORD and one code page WORD; only the first pair
  // is used.
  if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
      length < 4) {
    return out + "}";
  }
  wchar_t block[64];
  // Four hex digits each for the language and then the code page, the form the string table block
  // names use.
  std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
  for (const wchar_t* key : {L"FileDescription", L"FileVersion", L"InternalName",
                             L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    wchar_t* value = nullptr;
    if (::VerQueryValueW(data.data(), (std::wstring(block) + key).c_str(),
                         reinterpret_cast<void**>(&value), &length)) {
      out += ",\"" + Utf8Of(key) + "\":" + JsonString(Utf8Of(value));
    }
  }
  return out + "}";
}

// The manifest (type 24, id 1) is taken by its resource size, not up to a terminating zero.
std::string Manifest(HMODULE module) {
  DWORD size = 0;
  auto* text = static_cast<const char*>(Resource(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), &size));
  return text ? JsonString(std::string(text, size)) : "null";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvi_resource_probe PROGRAM\n");
    return 2;
  }
  // Loading as a data file maps the resources without running the program's code.
  HMODULE module = ::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %ls\n", argv[1]);
    return 1;
  }
  std::printf("{\"icons\":%s,\"version\":%s,\"manifest\":%s}\n", Icons(module).c_str(),
              Version(argv[1]).c_str(), Manifest(module).c_str());
  return 0;
}
