#pragma once
// What a post says when the finished tape cannot be written to its file.
// A full drive is named as such, since the user can make room and post
// again; any other failure keeps the heading the posts have always shown.
#include <cerrno>
#include <string>

namespace korv {

inline constexpr const char* kTapeCloseErrorText = "End - error closing file";

// The text for a tape at `tapePath` whose write failed with `error` (errno).
inline std::string TapeCloseErrorText(int error, const std::string& tapePath) {
  if (error == ENOSPC || error == EDQUOT) {
    return std::string(kTapeCloseErrorText) + "\nThe drive is full: no room for\n" + tapePath;
  }
  return kTapeCloseErrorText;
}

}  // namespace korv
