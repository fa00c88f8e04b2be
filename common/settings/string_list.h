#pragma once
// Growable lists of texts with which file and material lists are cached.
// A program-wide list is held through a pointer that is null while no list
// exists.
#include <memory>
#include <string>
#include <vector>

namespace korv {

using StringList = std::vector<std::string>;
using StringListPtr = std::unique_ptr<StringList>;

// Frees the list `list` holds and makes a new empty one.
StringList& NewStringList(StringListPtr& list);
// Frees the list and leaves the pointer null; nothing when it is null.
void FreeStringList(StringListPtr& list);
// A copy of the text at `index`; empty beyond the end.
std::string GetStringListItem(const StringList& list, size_t index);

// The program-wide lists, freed together at exit.
enum class FileNameList {
  SaveAsFolders,         // the file dialog's folder list on the remote drive
  SaveAsFiles,           // its file list
  ManagerFolders,        // the component and group manager's folder list
  ManagerFiles,          // its file list
  MaterialDescriptions,  // the material descriptions of one production directory
};
StringListPtr& ProgramStringList(FileNameList which);
void FreeFileNameLists();

}  // namespace korv
