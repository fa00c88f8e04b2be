#pragma once
// The lines of a file an importer names in its closing summary, such as
// the lines it could not read: how many, and the numbers of the first
// few, so that the user can find them.
#include <cstdint>
#include <string>
#include <vector>

namespace korv {

class LineList {
 public:
  void Add(long line);
  bool Empty() const { return count_ == 0; }
  std::int64_t Count() const { return count_; }
  // The count, what the lines are (`one` for a single line, `many` for
  // more) and their numbers: "1 line longer than 79 characters (line 5)",
  // "7 lines that are not ESSI code (lines 1, 2, 3, 4, 5 and 2 more)".
  std::string Describe(const char* one, const char* many) const;

 private:
  std::vector<long> first_;  // at most kLinesNamed
  std::int64_t count_ = 0;
};

}  // namespace korv
