#pragma once
// Searching the data trees of one drive, or of every fixed drive, for design
// or nest files whose names match a file specification, as the Find File
// dialog lists them.
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// At most this many files are kept from one search.
inline constexpr std::size_t kMaxFoundFiles = 1024;
// The scope entry that searches every drive but a: and b:.
inline constexpr const char kAllFixedDrives[] = "All fixed drives";

struct FoundFile {
  std::string drive;   // "c:"
  std::string folder;  // the design or production folder
  std::string name;    // the file name as the drive spells it
};

// "*.des" for kind 1, "*.nst" for kind 3; empty for other kinds.
const char* DefaultSearchSpec(int kind);

// Searches the tree of the kind (1 designs, 3 nests) on `drive` ("c:") and
// adds what matches `spec` to `found`, up to kMaxFoundFiles. Walks the
// folders as the process's current drive and folder, so the drive searched
// last stays current. A drive or folder that cannot be made current is
// skipped; so is a folder or a specification that could step out of the
// tree.
void SearchDriveTree(std::string_view drive, int kind, std::string_view spec, std::vector<FoundFile>& found);

// Searches by scope: a drive ("c:"), or kAllFixedDrives, which searches the
// drive entries ("[-c-]") of `driveEntries` in their order, skipping a:, b:
// and anything that is not a drive entry.
std::vector<FoundFile> SearchDataTrees(std::string_view scope, const std::vector<std::string>& driveEntries,
                                       int kind, std::string_view spec);

// "%s\t%s\t%s" of name, drive and folder, in lower case.
std::string FoundFileLine(const FoundFile& file);
// The reverse: false when the line does not hold three fields.
bool SplitFoundFileLine(std::string_view line, FoundFile& file);

}  // namespace korv
