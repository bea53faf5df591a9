#pragma once

// Runs work on a thread with a stack of a chosen size and tells how much of it
// the work used: the stack is filled with a pattern first and read afterwards.
// A guard page below the stack turns an overflow into a crash, never into a
// write into other memory.

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace korvi::testing {

// Sanitizers and unoptimised builds make frames several times larger.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
inline constexpr bool kLargeFrames = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLargeFrames = true;
#else
inline constexpr bool kLargeFrames = false;
#endif
#else
inline constexpr bool kLargeFrames = false;
#endif

// What a Windows main thread may have; a walk over the deepest document must
// leave a quarter of it to its callers. Larger frames get proportionally more.
inline constexpr std::size_t kSmallStack = std::size_t{kLargeFrames ? 8 : 1} << 20;
inline constexpr std::size_t kStackBudget = kLargeFrames ? kSmallStack : kSmallStack / 4 * 3;

namespace stack_probe_detail {

constexpr unsigned char kPattern = 0xA5;

// Reads memory that the instrumented frames of the work may have left poisoned.
[[gnu::no_sanitize_address]] inline std::size_t untouchedBytes(const unsigned char* low,
                                                               std::size_t size) {
  std::size_t n = 0;
  while (n < size && low[n] == kPattern) ++n;
  return n;
}

inline void* run(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace stack_probe_detail

// The number of stack bytes `work` used on a thread whose stack is `stackBytes`
// (a whole number of pages); thread start-up and thread-local storage included.
inline std::size_t stackBytesUsed(std::size_t stackBytes, std::function<void()> work) {
  using namespace stack_probe_detail;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* memory =
      mmap(nullptr, stackBytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("no memory for the stack");
  auto* guard = static_cast<unsigned char*>(memory);
  unsigned char* stack = guard + page;
  mprotect(guard, page, PROT_NONE);
  std::memset(stack, kPattern, stackBytes);

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, stackBytes);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, run, &work);
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    munmap(memory, stackBytes + page);
    throw std::runtime_error("cannot start the thread");
  }
  pthread_join(thread, nullptr);
  const std::size_t used = stackBytes - untouchedBytes(stack, stackBytes);
  munmap(memory, stackBytes + page);
  return used;
}

}  // namespace korvi::testing
