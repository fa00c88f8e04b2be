#include "platform/testing/shared_writers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kSharedFileMode = 0664;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// How `path` and all it holds differ from what the shop's users need of
// them: files the group reads and writes, folders it writes, all of its
// group.
std::string RightsProblems(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return path.string() + " is not there\n";
  std::string out;
  const mode_t wanted = S_ISDIR(st.st_mode) ? kSharedFolderMode : kSharedFileMode;
  if ((st.st_mode & 07777) != wanted) {
    out += path.string() + " has mode " + Octal(st.st_mode & 07777) + ", not " + Octal(wanted) + "\n";
  }
  if (st.st_gid != kShopGroup) out += path.string() + " is not of the shop's group\n";
  if (S_ISDIR(st.st_mode)) {
    std::set<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(path)) entries.insert(entry.path());
    for (const fs::path& entry : entries) out += RightsProblems(entry);
  }
  return out;
}

// What `path` holds, to tell whether a write changed it: a file's owner and
// bytes, a folder's names and files.
std::string Snapshot(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  if (!S_ISDIR(st.st_mode)) return "owner " + std::to_string(st.st_uid) + "\n" + ReadFileBytes(path);
  std::string out;
  std::set<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(path)) entries.insert(entry.path());
  for (const fs::path& entry : entries) out += entry.filename().string() + ":\n" + Snapshot(entry) + "\n";
  return out;
}

std::string UserName(const OtherUser& user) { return "user " + std::to_string(user.uid); }

}  // namespace

void ShareFolderTree(const fs::path& top) {
  for (fs::path up = top.parent_path(); !up.empty() && up != up.root_path(); up = up.parent_path()) {
    struct stat st {};
    if (::stat(up.c_str(), &st) == 0 && (st.st_mode & 0011) != 0011) ::chmod(up.c_str(), (st.st_mode & 07777) | 0011);
  }
  const auto share = [](const fs::path& path, bool folder) {
    if (::chown(path.c_str(), static_cast<uid_t>(-1), kShopGroup) != 0) return;
    ::chmod(path.c_str(), folder ? kSharedFolderMode : kSharedFileMode);
  };
  share(top, true);
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_symlink()) share(entry.path(), entry.is_directory());
  }
}

std::string TwoUsersWrite(const SharedWriter& writer) {
  std::string out;
  const std::pair<OtherUser, OtherUser> orders[] = {{kFirstShopUser, kSecondShopUser},
                                                    {kSecondShopUser, kFirstShopUser}};
  for (const auto& [first, second] : orders) {
    const std::string who = UserName(first) + " then " + UserName(second) + ": ";
    std::error_code ec;
    fs::remove_all(writer.made, ec);
    const std::string made = AsUser(first, [&] { return writer.write(1); });
    if (made != "written") {
      out += who + "the first write: " + made + "\n";
      continue;
    }
    out += RightsProblems(writer.made);
    for (const fs::path& touched : writer.touches) {
      if (touched != writer.made && fs::exists(fs::symlink_status(touched, ec))) out += RightsProblems(touched);
    }
    const std::string before = Snapshot(writer.made);
    const std::string replaced = AsUser(second, [&] { return writer.write(2); });
    if (replaced != "written") {
      out += who + "the second write: " + replaced + "\n";
      continue;
    }
    if (Snapshot(writer.made) == before) out += who + "the second write changed nothing\n";
    out += RightsProblems(writer.made);
  }
  return out;
}

std::string RefusesWhatStandsAt(const SharedWriter& writer, const fs::path& at, const fs::path& home) {
  const OtherUser& user = kFirstShopUser;
  fs::create_directories(home);
  if (::chown(home.c_str(), user.uid, user.gid) != 0 || ::chmod(home.c_str(), 0700) != 0) {
    return "cannot give " + home.string() + " to the user\n";
  }
  const fs::path own = home / "own.ini";
  const std::string ownBytes = "[private]\r\nkey=value\r\n";
  const struct {
    const char* name;
    std::function<void()> place;
  } standIns[] = {
      {"a link to a file of the user's own", [&] { fs::create_symlink(own, at); }},
      {"a folder", [&] { fs::create_directory(at); }},
  };
  std::string out;
  for (const auto& standIn : standIns) {
    const std::string where = std::string(standIn.name) + " at " + at.string() + ": ";
    WriteFileBytes(own, ownBytes);
    if (::chown(own.c_str(), user.uid, user.gid) != 0 || ::chmod(own.c_str(), 0600) != 0) {
      return "cannot give " + own.string() + " to the user\n";
    }
    std::error_code ec;
    fs::remove_all(writer.made, ec);
    fs::remove_all(at, ec);
    standIn.place();
    struct stat before {};
    ::lstat(at.c_str(), &before);

    const std::string said = AsUser(user, [&] { return writer.write(1); });
    if (said == "written") {
      out += where + "written\n";
    } else {
      if (Lower(said).find(Lower(at.filename().string())) == std::string::npos) out += where + "not named: " + said + "\n";
      if (said.find("remove it") == std::string::npos) out += where + "no word of what to do: " + said + "\n";
    }
    struct stat after {};
    if (::lstat(at.c_str(), &after) != 0 || after.st_ino != before.st_ino || after.st_mode != before.st_mode) {
      out += where + "what stood there was changed\n";
    }
    struct stat ownNow {};
    if (ReadFileBytes(own) != ownBytes || ::stat(own.c_str(), &ownNow) != 0 || (ownNow.st_mode & 07777) != 0600) {
      out += where + "the user's own file was changed\n";
    }
    fs::remove_all(at, ec);
  }
  return out;
}

std::string FollowsOnlyLinksInsideTheDrive(const SharedWriter& writer, const fs::path& drive, const fs::path& home) {
  const OtherUser& user = kFirstShopUser;
  fs::create_directories(home);
  if (::chown(home.c_str(), user.uid, user.gid) != 0 || ::chmod(home.c_str(), 0700) != 0) {
    return "cannot give " + home.string() + " to the user\n";
  }
  // Every folder on the way, from the drive's first one down.
  std::set<fs::path> folders;
  std::vector<fs::path> names = {writer.made};
  names.insert(names.end(), writer.touches.begin(), writer.touches.end());
  for (const fs::path& name : names) {
    fs::path at = drive;
    for (const fs::path& part : name.parent_path().lexically_relative(drive)) {
      at /= part;
      folders.insert(at);
    }
  }
  std::string out;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    fs::remove_all(writer.made, ec);
    // Off the drive: the folder is the user's own, in `home`.
    const fs::path away = home / "away";
    fs::rename(folder, away);
    fs::create_directory_symlink(away, folder);
    const std::string before = Snapshot(away);
    const std::string where = "a link off the drive at " + folder.string() + ": ";
    const std::string said = AsUser(user, [&] { return writer.write(1); });
    if (said == "written") out += where + "written\n";
    if (said.empty()) out += where + "nothing said\n";
    if (Snapshot(away) != before) out += where + "what lies off the drive was changed\n";
    fs::remove(folder);
    fs::rename(away, folder);
    // Inside the drive: the folder moved beside itself, the link followed.
    fs::remove_all(writer.made, ec);
    const fs::path beside = folder.parent_path() / (folder.filename().string() + "-moved");
    fs::rename(folder, beside);
    fs::create_directory_symlink(beside.filename(), folder);
    const std::string inside = AsUser(user, [&] { return writer.write(1); });
    if (inside != "written") out += "a link inside the drive at " + folder.string() + ": " + inside + "\n";
    fs::remove(folder);
    fs::rename(beside, folder);
  }
  return out;
}

}  // namespace korv::testing
