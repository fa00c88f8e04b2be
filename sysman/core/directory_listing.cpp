/*
 * Builds the listing of one directory as a vector of lines, with sizes and dates already formatted
 * as text; nothing is printed here. DirectoryListing writes the header, then calls AddSection for
 * each folder wanted, which appends a title, the sorted files and a closing blank line to the same
 * vector. The order of the calls is therefore the order on paper.
 */
#include "sysman/core/directory_listing.h"

#include <algorithm>

#include "platform/clock/calendar.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/find_file.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

DirectoryListingLine TextLine(std::string text) {
  DirectoryListingLine line;
  line.text = std::move(text);
  return line;
}

struct Section {
  DataFolder folder;
  const char* title;
};

// A folder whose path was refused lists no files.
void AddSection(std::vector<DirectoryListingLine>& lines, DataTreePath folder, const char* title) {
  lines.push_back(TextLine(title));
  lines.push_back(TextLine(""));
  std::vector<FindData> files;
  FileFinder finder;
  FindData data;
  const std::optional<std::string> pattern = folder.Pattern("*.*").Text();
  for (bool more = pattern && finder.FindFirst(*pattern, &data); more; more = finder.FindNext(&data)) {
    // One shared bit is enough to skip an entry, so a hidden folder or a system file is left out.
    // The directory bit also drops "." and "..".
    if (data.attributes & (kFileAttributeDirectory | kFileAttributeHidden | kFileAttributeSystem)) continue;
    files.push_back(data);
  }
  finder.Close();
  // The sort is stable, so names that compare as equal keep the order in which they were found.
  std::stable_sort(files.begin(), files.end(),
                   [](const FindData& a, const FindData& b) { return CompareListOrder(a.name, b.name) < 0; });
  for (const FindData& f : files) {
    DirectoryListingLine line;
    line.text = f.name;
    line.file = true;
    line.size = ListingSizeText(f.size);
    line.date = GeneralDate(LocalFromEpoch(static_cast<std::int64_t>(f.lastWriteTime)));
    lines.push_back(line);
  }
  // Tests the filtered list, so a folder holding only subfolders or hidden files also shows this
  // line.
  if (files.empty()) lines.push_back(TextLine("<No files>"));
  lines.push_back(TextLine(""));
}

}  // namespace

std::string ListingSizeText(std::uint64_t size) {
  if (size >= 1000000) return FormatC("%llu", static_cast<unsigned long long>(size));
  // Six is a minimum width: 1234 becomes two blanks and "1234", and 999999 just fills the field.
  return FormatC("%6llu", static_cast<unsigned long long>(size));
}

std::vector<DirectoryListingLine> DirectoryListing(char drive, const std::string& rootDir, bool designData,
                                                   const std::string& name, const ListingSections& sections,
                                                   const LocalDateTime& today) {
  std::vector<DirectoryListingLine> lines;
  lines.push_back(TextLine("Korvaline for Windows by Orvane.           Date " + ShortDate(today)));
  lines.push_back(TextLine(""));
  lines.push_back(TextLine(designData ? "Design Data" : "Production Data"));
  lines.push_back(TextLine(""));
  lines.push_back(TextLine(name + " directory"));
  lines.push_back(TextLine(""));
  DataTreePath tree(std::string(1, drive) + ":", UpperAscii(rootDir));
  const DataTreePath directory = (designData ? tree.Design() : tree.Production()).Directory(name);
  // Design data has a single section, so the caller's choice in `sections` has no effect on it.
  if (designData) {
    AddSection(lines, DataTreePath(directory).Folder(DataFolder::Geometry), "Designs");
    return lines;
  }
  // Matched with `all` by index: both arrays must keep the same order, and the loop's 4 must
  // follow their length.
  const bool chosen[] = {sections.components, sections.groups, sections.nests, sections.tapes};
  const Section all[] = {{DataFolder::Comp, "Components"},
                         {DataFolder::Group, "Groups"},
                         {DataFolder::Nest, "Nests"},
                         {DataFolder::Tape, "Tapes"}};
  for (int i = 0; i < 4; ++i) {
    if (chosen[i]) AddSection(lines, DataTreePath(directory).Folder(all[i].folder), all[i].title);
  }
  return lines;
}

}  // namespace korv
