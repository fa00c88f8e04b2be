#include "platform/fs/refusal_reason.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/drive_place.h"

namespace korv {
namespace {

constexpr const char kRemoveIt[] = ": remove it, then try again";

std::string UserName(uid_t uid) {
  if (const passwd* user = ::getpwuid(uid)) return user->pw_name;
  return "number " + std::to_string(uid);
}

std::string LinkTarget(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  return ec ? std::string("somewhere it does not say") : target.string();
}

std::string WhatIsNoFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}

// What a plain file of another user does not let this user do ("read",
// "write", "read or write"), empty when it lets it do both.
std::string WhatOthersMayNot(const struct stat& st) {
  if (st.st_uid == ::geteuid() || ::geteuid() == 0) return {};
  const bool inGroup = st.st_gid == ::getegid() || [&] {
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::string room(static_cast<std::size_t>(count) * sizeof(gid_t), '\0');
    auto* groups = reinterpret_cast<gid_t*>(room.data());
    const int got = ::getgroups(count, groups);
    for (int i = 0; i < got; ++i)
      if (groups[i] == st.st_gid) return true;
    return false;
  }();
  const bool reads = (st.st_mode & (inGroup ? S_IRGRP : S_IROTH)) != 0;
  const bool writes = (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
  if (reads && writes) return {};
  return !reads && !writes ? "read or write" : !reads ? "read" : "write";
}

}  // namespace

std::string RefusalReason(const std::filesystem::path& path) {
  const DrivePlace place = PlaceBeneathDrive(path, LastLink::Keep);
  if (place.error == EXDEV && !place.link.empty()) {
    return "its folder " + place.link.string() + " is a link to " + place.linkTarget +
           ", which leads off the drive: remove the link, then try again";
  }
  if (!place) return {};
  struct stat st {};
  if (::fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (S_ISLNK(st.st_mode)) {
    const DrivePlace through = PlaceBeneathDrive(path, LastLink::Follow);
    const bool leaves = through.error == EXDEV;
    return "it is a link to " + LinkTarget(path) + (leaves ? ", which leads off the drive" : "") + kRemoveIt;
  }
  if (!S_ISREG(st.st_mode)) return "it is " + WhatIsNoFile(st.st_mode) + ", not a plain file" + kRemoveIt;
  if (const std::string mayNot = WhatOthersMayNot(st); !mayNot.empty()) {
    const std::string owner = UserName(st.st_uid);
    return "it belongs to the user " + owner + ", and the shop's group may not " + mayNot + " it: ask " + owner +
           " to give the group the right to read and write it (chmod g+rw " + path.string() + "), then try again";
  }
  return {};
}

std::string RefusalSentence(const std::filesystem::path& path) {
  std::string reason = RefusalReason(path);
  if (reason.empty()) return reason;
  reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
  return reason + ".";
}

}  // namespace korv
