#include "tapetools/tape/text_lines.h"

#include <utility>

#include "platform/fs/whole_file_read.h"
#include "platform/text/byte_order_mark.h"

namespace korv {

TextLineReader::TextLineReader(std::string text)
    : text_(std::move(text)), start_(ByteOrderMarkLength(text_)), pos_(start_) {}

bool TextLineReader::ReadLine(std::string& line) {
  if (AtEnd()) return false;
  ++lineNumber_;
  std::size_t end = text_.find_first_of("\r\n", pos_);
  if (end == std::string::npos) {
    line.assign(text_, pos_, std::string::npos);
    pos_ = text_.size();
    return true;
  }
  line.assign(text_, pos_, end - pos_);
  pos_ = end + 1;
  if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return true;
}

void TextLineReader::Seek(std::size_t position) {
  const std::size_t to = position < start_ ? start_ : position < text_.size() ? position : text_.size();
  if (to < pos_) {
    // Back: the lines are counted again from the start (a tape seeks back
    // once or twice, while its dialect is decided).
    pos_ = start_;
    lineNumber_ = 0;
  }
  std::string line;
  while (pos_ < to && ReadLine(line)) {
  }
  pos_ = to;
}

bool ReadTextFile(const std::string& path, std::string& bytes, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no file name given";
    return false;
  }
  const WholeFileRead read = ReadWholeFile(path, bytes);
  if (!read) {
    if (error) *error = (read.opened ? "cannot read " : "cannot open ") + path + ": " + WholeFileReadError(read);
    return false;
  }
  return true;
}

}  // namespace korv
