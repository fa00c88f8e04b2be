#pragma once
// Tapes and filter files are text read line by line. A line ends at CR LF;
// a lone LF or a lone CR ends a line too, so a tape that lost its carriage
// returns on the way is not read as one long line. The end of the text ends
// the last line; no empty line is made up after a final line end. A UTF-8
// byte-order mark at the start is no part of the text.
#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

class TextLineReader {
 public:
  TextLineReader() = default;
  explicit TextLineReader(std::string text);

  bool AtEnd() const { return pos_ >= text_.size(); }
  // The next line without its line end; false at the end of the text.
  bool ReadLine(std::string& line);
  // Where the next line starts, for going back to it later.
  std::size_t Position() const { return pos_; }
  // Position 0 is the first line's start, after a byte-order mark; a
  // position is one Position() gave.
  void Seek(std::size_t position);
  // The number of the line last read, the first being 1; 0 before any.
  std::size_t LineNumber() const { return lineNumber_; }

 private:
  std::string text_;
  std::size_t start_ = 0;  // after the byte-order mark
  std::size_t pos_ = 0;
  std::size_t lineNumber_ = 0;
};

// Reads a whole regular file; false (and *error says why) when it cannot be
// opened or read whole.
bool ReadTextFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

}  // namespace korv
