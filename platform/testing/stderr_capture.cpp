#include "platform/testing/stderr_capture.h"

#include <stdio.h>
#include <unistd.h>

#include <stdexcept>

namespace korv::testing {

StandardErrorCapture::StandardErrorCapture() {
  std::fflush(stderr);
  FILE* f = std::tmpfile();
  if (!f) throw std::runtime_error("tmpfile failed");
  file_ = ::dup(fileno(f));
  std::fclose(f);
  saved_ = ::dup(STDERR_FILENO);
  ::dup2(file_, STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() {
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  ::close(file_);
}

std::string StandardErrorCapture::Text() const {
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(file_, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace korv::testing
