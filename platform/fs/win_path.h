#pragma once
// Windows-style paths (c:\NEST\user\PROD\x\comp\A.CMP, also with forward
// slashes, also relative to the current drive and folder) turned into host
// paths. Every component is looked up without regard to the case of "A" to
// "Z" (a letter outside ASCII is matched byte for byte); a component that
// does not exist keeps the case it was given, so new files and folders are
// created as the caller spells them. A path that is not UTF-8 is read in
// the Windows code page where the host's UTF-8 names then reach further. Trailing blanks and dots of a name
// are dropped, as the system does. A path never leaves its drive's folder:
// ".." above the drive root is refused.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

enum class PathError {
  None,
  Invalid,      // empty, a character no file name may hold, or a network path
  NoSuchDrive,  // the drive letter is not mapped
  OutsideRoot,  // ".." would climb above the drive root
};

std::optional<std::filesystem::path> ResolveWinPath(std::string_view winPath, PathError* error = nullptr);

// The same lookup for a relative path below a host folder, e.g. a file in the
// Windows directory: ResolveUnder(WindowsDirectory(), "dedever32.ini").
std::optional<std::filesystem::path> ResolveUnder(const std::filesystem::path& hostFolder,
                                                  std::string_view relativeWinPath, PathError* error = nullptr);

// The process's current drive (upper-case letter, C at start) and the current
// folder of each drive (its root at start), as the programs see them. They
// are this process's own state; the host's working directory is not touched.
char GetCurrentDrive();
// Fails (and changes nothing) when the drive has no existing folder.
bool SetCurrentDrive(char letter);
// The current folder of the current drive, e.g. "C:\NEST\USER" or "C:\".
std::string GetCurrentDirectory();
// Makes an existing folder current, and its drive the current drive.
bool SetCurrentDirectory(std::string_view winPath);

// Why a path of the installation cannot be reached through its drive (the
// path's own letter, else the current drive), said in the programs' words
// for a message box: "Drive N: is not in the drive map /x/drives.map." or
// "Drive N: is mapped to /srv/n, which is not there." Empty when the drive
// is mapped to an existing folder, or when the path names no drive at all
// (a network path). Every program puts this first in the message of a
// file it could not read or write, as the cause that no other reason in
// the message would show.
std::string DriveProblemText(std::string_view winPath);

// A system error text about `host` (the file `winPath` resolved to, or a
// file beside it named after it) with that host path said as `winPath`, so
// a message box names the file as the user's settings and folders name it.
std::string SaidAsWinPath(std::string text, const std::filesystem::path& host, std::string_view winPath);

// Whether a path begins with a drive letter and its colon ("c:\tapes",
// "C:"): a path of the installation, taken through the drive map, not a
// host path.
bool HasDriveLetter(std::string_view path);

// Equality of two file names the way the programs compare them (ASCII
// letters without regard to case).
bool SameFileName(std::string_view a, std::string_view b);

}  // namespace korv
