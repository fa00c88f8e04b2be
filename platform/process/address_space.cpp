/*
 * Works out how much more the process may map, as the soft RLIMIT_AS less what it maps now, and
 * trims the heap on request. AddressSpaceShort relies on AddressSpaceLeft, which reads the real
 * figures unless a test has set one. No limit, or a figure that cannot be read, comes up as
 * nullopt and counts as not short.
 */
#include "platform/process/address_space.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace korv {

namespace {

// What a test pretends is left; kNotPretended when nothing is.
constexpr std::size_t kNotPretended = ~std::size_t{0};
std::atomic<std::size_t> pretendedLeft{kNotPretended};

}  // namespace

// The first figure of /proc/self/statm (in pages), read without the C
// library's buffered files, which allocate.
std::optional<std::size_t> AddressSpaceInUse() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[64];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return std::nullopt;
  text[n] = '\0';
  char* end = nullptr;
  const unsigned long long pages = std::strtoull(text, &end, 10);
  if (end == text) return std::nullopt;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::optional<std::size_t> AddressSpaceLeft() {
  if (const std::size_t pretended = pretendedLeft.load(); pretended != kNotPretended) return pretended;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::optional<std::size_t> used = AddressSpaceInUse();
  if (!used) return std::nullopt;
  // The use can exceed a limit that was lowered while the process ran; the unsigned subtraction
  // would then wrap to a huge figure, so 0 is given.
  return *used >= limit.rlim_cur ? 0 : static_cast<std::size_t>(limit.rlim_cur) - *used;
}

bool AddressSpaceShort(std::size_t room) {
  const std::optional<std::size_t> left = AddressSpaceLeft();
  return left && *left < room;
}

void GiveFreedMemoryBack() { malloc_trim(0); }

void PretendAddressSpaceLeft(std::optional<std::size_t> left) { pretendedLeft = left.value_or(kNotPretended); }

}  // namespace korv
