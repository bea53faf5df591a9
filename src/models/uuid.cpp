/*
 * Makes random version 4 UUID strings. fillRandom takes 16 bytes from the system source, then
 * newId sets the version and variant bits and writes the bytes as lowercase hex.
 */
#include "models/uuid.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>  // after windows.h, which it needs
#else
#include <sys/random.h>
#endif

namespace korvi {
namespace {

void fillRandom(std::uint8_t* data, std::size_t size) {
#ifdef _WIN32
  const NTSTATUS status =
      BCryptGenRandom(nullptr, data, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  // A negative NTSTATUS marks a failure.
  if (status < 0) {
    throw std::system_error(static_cast<int>(status), std::system_category(), "BCryptGenRandom");
  }
#else
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked, or be interrupted by a signal, so it is called
  // again until every byte is filled.
  while (filled < size) {
    const ssize_t n = getrandom(data + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(n);
  }
#endif
}

}  // namespace

std::string newId() {
  std::array<std::uint8_t, 16> bytes{};
  fillRandom(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10

  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 hex digits, 36 characters in
    // all.
    if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
    id.push_back(kHex[bytes[i] >> 4]);
    id.push_back(kHex[bytes[i] & 0x0F]);
  }
  return id;
}

}  // namespace korvi
