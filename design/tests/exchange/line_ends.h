// The lines of a test file and the file again with other line ends: the
// importers read CR LF, LF and CR alike, and files that mix them.
#pragma once

#include <string>
#include <vector>

namespace korv::testing {

// The lines of a file, whatever ends each (CR LF, LF or CR).
inline std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The lines, each ended by the next of `ends` in turn.
inline std::string Joined(const std::vector<std::string>& lines, const std::vector<const char*>& ends) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += lines[i] + ends[i % ends.size()];
  return out;
}

}  // namespace korv::testing
