/*
 * Keeps the reserve as read-only descriptors on /dev/null: Release closes them together so their
 * numbers come free, and Restore reopens just the slots marked -1, leaving held ones alone.
 */
#include "platform/fs/spare_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korv {

SpareDescriptor::SpareDescriptor() { Restore(); }

SpareDescriptor::~SpareDescriptor() { Release(); }

bool SpareDescriptor::OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

bool SpareDescriptor::Release() {
  if (!held()) return false;
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  return true;
}

void SpareDescriptor::Restore() {
  for (int& fd : fds_)
    if (fd < 0) fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace korv
