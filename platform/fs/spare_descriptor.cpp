#include "platform/fs/spare_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korv {

SpareDescriptor::SpareDescriptor() { Restore(); }

SpareDescriptor::~SpareDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool SpareDescriptor::OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

bool SpareDescriptor::Release() {
  if (fd_ < 0) return false;
  ::close(fd_);
  fd_ = -1;
  return true;
}

void SpareDescriptor::Restore() {
  if (fd_ < 0) fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace korv
