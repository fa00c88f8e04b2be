#include "design/exchange/file_exception.h"

namespace korv {

FileCause FileCauseOf(OpenError error) {
  switch (error) {
    case OpenError::None: return FileCause::None;
    case OpenError::NotFound: return FileCause::FileNotFound;
    case OpenError::PathNotFound: return FileCause::BadPath;
    case OpenError::SharingViolation: return FileCause::SharingViolation;
    case OpenError::AccessDenied: return FileCause::AccessDenied;
    case OpenError::AlreadyExists: return FileCause::AccessDenied;
    case OpenError::Other: return FileCause::Generic;
  }
  return FileCause::Generic;
}

FileCause FileCauseOf(std::error_code error) {
  if (!error) return FileCause::None;
  const std::error_condition c = error.default_error_condition();
  if (c == std::errc::no_space_on_device || c == std::errc::file_too_large) return FileCause::DiskFull;
  if (c == std::errc::no_such_file_or_directory) return FileCause::FileNotFound;
  if (c == std::errc::not_a_directory || c == std::errc::filename_too_long) return FileCause::BadPath;
  if (c == std::errc::permission_denied || c == std::errc::operation_not_permitted ||
      c == std::errc::read_only_file_system || c == std::errc::is_a_directory) {
    return FileCause::AccessDenied;
  }
  if (c == std::errc::too_many_files_open || c == std::errc::too_many_files_open_in_system) {
    return FileCause::TooManyOpenFiles;
  }
  if (c == std::errc::bad_file_descriptor) return FileCause::InvalidFile;
  if (c == std::errc::invalid_seek) return FileCause::BadSeek;
  if (c == std::errc::io_error) return FileCause::HardIo;
  if (c == std::errc::no_lock_available) return FileCause::LockViolation;
  return FileCause::Generic;
}

unsigned FileCauseStringId(FileCause cause) {
  const int n = static_cast<int>(cause);
  // Strings 50380 to 50500 tell causes 2 to 14, ten apart.
  if (n < static_cast<int>(FileCause::FileNotFound) || n > static_cast<int>(FileCause::EndOfFile)) return 0;
  return 50380u + 10u * static_cast<unsigned>(n - static_cast<int>(FileCause::FileNotFound));
}

}  // namespace korv
