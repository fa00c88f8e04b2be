#pragma once
// The entries the file dialogs list, read from the drives and folders of the
// data tree the way the system's directory-list helpers show them: drives as
// "[-c-]", folders as "[name]", files by name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// "[-%c-]" of a drive letter, lower case.
std::string DriveEntry(char letter);
// Every drive of the system, in letter order.
std::vector<std::string> ListDriveEntries();
// The folder entries ("[%s]") of a pattern such as "c:\nest\USER\PROD\*.*",
// without "[.]" and "[..]". Folders whose names could not stand in a path
// of the data tree are left out.
std::vector<std::string> ListFolderEntries(std::string_view pattern);
// The names of the entries that match the pattern and have none of the
// hidden, system and directory attributes.
std::vector<std::string> ListFileEntries(std::string_view pattern);

// The drive of a "[-c-]" entry as "c:"; none for any other text.
std::optional<std::string> DriveOfEntry(std::string_view entry);
// The folder of a "[name]" entry as "name\" (as the system's selection
// helper gives it); none for a drive entry or any other text.
std::optional<std::string> FolderOfEntry(std::string_view entry);

}  // namespace korv
