#pragma once
// The rights of what the programs make. A file or a folder made in a folder
// gets what that folder lets its users do: its group's and others' rights
// as the folder has them, whatever the umask of the program that made it.
// On a shared drive whose folder lets the shop's group write, the next
// user's program then opens, changes and replaces what this user's made.
//
//   a file    read and write for its maker, and read and write for the
//             group and others as far as the folder gives them (a 2775
//             folder makes 0664 files, 0770 makes 0660, 0700 makes 0600);
//             never the right to run it, which no data file needs
//   a folder  all rights for its maker, and the folder's own group and
//             others rights (2775 makes 2775: the set-group-ID bit that
//             gives new files the folder's group is the kernel's to pass
//             on, and is kept); never the sticky bit, with which one user
//             could not replace a file another user saved
//
// A file that is already there keeps its rights: a writer that replaces it
// by renaming a new one over it gives the new one the rights the old one
// had (read and write, for whom it had them) and its group where this user
// may. Only a file or a folder this process has just made is given rights:
// never one an open of an existing name returned, which may be another
// user's file or a link to one.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace korv {

// The rights of a new file in `folder`. A folder that cannot be looked at
// gives its maker alone the file.
mode_t NewFileMode(const std::filesystem::path& folder);
// The rights of a new folder in `folder`, the set-group-ID bit aside.
mode_t NewFolderMode(const std::filesystem::path& folder);

// Gives the file open at `fd`, which this process has just made (an open
// with O_CREAT | O_EXCL, a unique temporary file) in `folder`, its rights:
// those of NewFileMode within `atMost` (a file for its maker alone asks
// 0600). False, with errno set, when the drive refuses.
bool GiveNewFileItsRights(int fd, const std::filesystem::path& folder, mode_t atMost = 0666);

// Gives the file open at `fd`, which this process has just made to take
// the place of the file `replaced` describes, that file's rights and,
// where this user may give it, its group.
bool GiveReplacementItsRights(int fd, const struct stat& replaced);

// Makes the folder `path` with its rights (NewFolderMode of the folder it
// is made in). False with errno set when it could not be made; EEXIST when
// something stands there already, which is left as it is.
bool MakeFolder(const std::filesystem::path& path);
// Makes the folder `path` and those on its way that are not there, each
// with its rights, from the outermost; true when it is there as a folder
// (made now or before). False with errno set otherwise.
bool MakeFolders(const std::filesystem::path& path);

}  // namespace korv
