#pragma once
// Which file a path of the installation names, as the DNC server finds the
// tape of a job when it opens it. A job line, a post's tape, the job
// queue manager's list and the post box may each spell one tape another
// way: in other letters' case, through "." and "..", with a doubled
// separator, by another drive letter that the drive map gives the same
// folder, or through a link inside the share. Every program that asks
// whether two of them are one tape (a post's replace question and the
// jobs its Yes removes, whether a program number is queued for another
// tape, the job queue manager's delete of a tape that another job still
// names) asks here, so none of them takes two spellings of one tape for
// two tapes.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace korv {

// A path from outside that must stay on the drives: a tape's path as a job
// line holds it ("d:\...\x.tap"), where anyone who can write the job queue
// file may have put any text, and the folders of the post box. Only a path
// from the root of a mapped drive is one, resolved through the drive map
// (platform/fs/win_path.h: case, "." and "..", doubled separators). A host
// path ("/etc/passwd"), a path relative to the process's folder ("REL.TAP"),
// a drive-relative one ("c:x.tap"), a name with a colon that is no drive
// ("drop:\x") or an unmapped drive give none.
std::optional<std::filesystem::path> ResolveDrivePath(std::string_view path);

// The file a drive path names: where ResolveDrivePath takes it, with every
// link on the way followed. A file that is there is known by the file
// itself (device and inode), so two names of it, a hard link's too, are one
// file; a file not there yet by its folder as the system finds it and its
// name without regard to case, as the lookup of a drive path matches it once
// it is made. A path that names no place on the drives is known only by its
// text without regard to case, as the programs compared tapes before.
class NamedFile {
 public:
  explicit NamedFile(std::string_view drivePath);

  // Whether the two paths name one file.
  bool SameFileAs(const NamedFile& other) const;
  // Whether the path names a place on the drives (ResolveDrivePath).
  bool OnDrives() const { return onDrives_; }

 private:
  bool onDrives_ = false;
  bool exists_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  friend class NamedFileMatcher;
  std::string key_;  // the real folder and the name in capitals, or the text
};

// Whether two drive paths name one file (NamedFile).
bool NameSameFile(std::string_view a, std::string_view b);

// One file compared with many paths, as every job of the job queue file is
// with a tape: each folder the paths name is found once, and a path whose
// file is there under the name as spelt costs one look at the file. The
// answers are NameSameFile's.
class NamedFileMatcher {
 public:
  explicit NamedFileMatcher(std::string_view drivePath) : file_(drivePath) {}
  bool Names(std::string_view drivePath);

 private:
  NamedFile file_;
  std::map<std::string, std::optional<std::filesystem::path>, std::less<>> folders_;
};

}  // namespace korv
