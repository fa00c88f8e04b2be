#pragma once
// The checks every writer of a shared drive's files is put through, as the
// users of a shop's workstations meet them:
//
//  - two users of the shop's group, each with a umask of their own, write
//    one after the other in a folder that gives the group the right to
//    write (and passes its group on): what the first makes is the group's
//    to read and write, whatever the first user's umask, and the second
//    opens, changes and replaces it;
//  - another user of the drive puts a link to a file of the user running
//    the program, or a folder, at a name the program writes, locks or
//    appends to: the program refuses, saying which file and to remove what
//    stands there, and neither the file the link leads to nor what stands
//    there changes.
//
// Each step runs as a user of its own in a child process (as_user.h).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/as_user.h"

namespace korv::testing {

// A writer of files (or folders) on a shared drive.
struct SharedWriter {
  std::string name;
  // What it makes: a file, or a folder with what it puts in it.
  std::filesystem::path made;
  // Its `round`th write: 1 makes `made` where nothing stands; 2, run by
  // another user, opens what the first made, changes it and puts it back.
  // "written", or what the program told its user.
  std::function<std::string(int round)> write;
  // Every name it writes, locks or appends to in a write (`made`, a lock
  // file beside it, another shared file it changes on the way).
  std::vector<std::filesystem::path> touches;
};

// The rights the shop's shared folders have: the group writes, and what is
// made in them gets the folder's group.
inline constexpr mode_t kSharedFolderMode = 02775;

// Makes the folder `top` and every folder in it the shop's: of its group
// and with kSharedFolderMode; their files become the group's to read and
// write. The folders above `top` are left as they are but for the right to
// pass through them.
void ShareFolderTree(const std::filesystem::path& top);

// What went wrong when the shop's two users run `writer`, one after the
// other, each way round (`made` removed before each pair): empty when every
// step held.
std::string TwoUsersWrite(const SharedWriter& writer);

// What went wrong when the first shop user runs `writer` (its first write)
// with a link to a file of that user's own (in `home`, which only that
// user may enter), and then a folder, at `at`: empty when every refusal
// held.
std::string RefusesWhatStandsAt(const SharedWriter& writer, const std::filesystem::path& at,
                                const std::filesystem::path& home);

// What went wrong when the first shop user runs `writer` (its first write)
// with a link in place of each folder on the way from `drive` (the drive's
// folder) to every name it writes: a link to that folder moved off the
// drive into `home` (the user's own) is refused, the program saying so,
// and nothing there changes; a link to that folder moved beside it on the
// drive is followed and the write made there. Empty when all held.
std::string FollowsOnlyLinksInsideTheDrive(const SharedWriter& writer, const std::filesystem::path& drive,
                                           const std::filesystem::path& home);

}  // namespace korv::testing
