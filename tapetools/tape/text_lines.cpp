#include "tapetools/tape/text_lines.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace korv {

bool TextLineReader::ReadLine(std::string& line) {
  if (AtEnd()) return false;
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

bool ReadTextFile(const std::string& path, std::string& bytes, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no file name given";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  bytes = std::move(out).str();
  return true;
}

}  // namespace korv
