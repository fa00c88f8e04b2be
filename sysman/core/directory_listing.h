#pragma once
// The printed listing of a design or production directory: a header of six
// lines, then one section per folder with one line per plain file (name,
// size from print column 51, date and time of last change from column 60).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/runtime/date_time.h"

namespace korv {

inline constexpr int kListingSizeColumn = 51;
inline constexpr int kListingDateColumn = 60;

// One printed line: a text from the left margin, and for a file its size
// and date at their print columns.
struct DirectoryListingLine {
  std::string text;
  bool file = false;
  std::string size;
  std::string date;
};

struct ListingSections {
  bool components = true;
  bool groups = true;
  bool nests = true;
  bool tapes = true;
};

// A size right-aligned in six characters; a size of a million bytes or more
// whole.
std::string ListingSizeText(std::uint64_t size);

// The header and sections of one directory of the managed drive's tree.
std::vector<DirectoryListingLine> DirectoryListing(char drive, const std::string& rootDir, bool designData,
                                                   const std::string& name, const ListingSections& sections,
                                                   const LocalDateTime& today);

}  // namespace korv
