#pragma once
// The UTF-8 byte-order mark some editors write at the start of a text file.
// It is no part of the file's text: every reader of the suite's text files
// (drawings, part lists, tapes) begins after it.
#include <cstddef>
#include <string_view>

namespace korv {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// How many bytes at the start of a file's text are its byte-order mark.
inline std::size_t ByteOrderMarkLength(std::string_view text) {
  return text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark ? kUtf8ByteOrderMark.size() : 0;
}

}  // namespace korv
