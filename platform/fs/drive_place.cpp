/*
 * Turns a host path into an open folder and a last name, then makes system calls on that pair.
 * DriveOf finds the mapped drive by comparing names, PlaceBeneathDrive opens the drive's folder,
 * and Walk goes down from it one name at a time, expanding links into the list of names still to
 * walk. The resulting DrivePlace owns the open folder, so it must outlive the *at call made on it.
 * A failed walk leaves its reason in `error`, which is copied to errno. State kept between calls
 * is per thread: the lookup flag and the random generator.
 */
#include "platform/fs/drive_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <optional>
#include <random>
#include <vector>

#include "platform/fs/drive_map.h"

namespace korv {
namespace {

// As many links as the system follows in one lookup.
constexpr int kMaxLinks = 40;

// The drive map is read through the file opens, which ask here where their
// file lies: while it is read, no drive is looked up again.
thread_local bool gLookingUpDrive = false;

// Whether `path` is `folder` or lies in it, by the names alone; the rest
// below `folder` in `*rest`.
bool LexicallyIn(const std::filesystem::path& path, const std::filesystem::path& folder, std::filesystem::path* rest) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator of the folder
    // Whole names are compared, not characters, so "/srv/shop2" does not lie in "/srv/shop". Both
    // paths must already be normalized, as ".." is not worked out here.
    if (p == path.end() || *p != *f) return false;
  }
  if (rest) {
    rest->clear();
    for (; p != path.end(); ++p)
      if (!p->empty()) *rest /= *p;
  }
  return true;
}

std::filesystem::path Spelled(const std::filesystem::path& folder) {
  std::filesystem::path normal = folder.lexically_normal();
  // "/srv/shop/" becomes "/srv/shop", as the empty name after the separator would count in
  // DriveOf's comparison of lengths. "/" has no relative part and stays.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

struct Drive {
  std::filesystem::path spelled;   // as the map gives it
  std::filesystem::path resolved;  // with the links of its own path resolved
};

std::optional<Drive> DriveOf(const std::filesystem::path& hostPath) {
  // With the flag set the path counts as on no drive, so the open that reads the map goes straight
  // to the system. Without this the lookup would call itself without end.
  if (gLookingUpDrive || !hostPath.is_absolute()) return std::nullopt;
  // A guard object, so the flag is cleared on each way out, an exception included; left set, it
  // would hide the drives from this thread.
  struct Guard {
    Guard() { gLookingUpDrive = true; }
    ~Guard() { gLookingUpDrive = false; }
  } guard;
  std::optional<Drive> best;
  const std::filesystem::path path = hostPath.lexically_normal();
  for (const std::filesystem::path& root : MappedDriveFolders()) {
    const std::filesystem::path spelled = Spelled(root);
    std::error_code ec;
    // The weak form accepts a drive folder that does not exist yet: the part that exists is
    // resolved and the rest kept as written.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(spelled, ec);
    if (ec) resolved = spelled;
    for (const std::filesystem::path& form : {spelled, resolved}) {
      if (!LexicallyIn(path, form, nullptr)) continue;
      // Length is counted in names: with drives at "/srv" (2, the root being one) and "/srv/shop"
      // (3), "/srv/shop/a" goes to the second. On a tie the earlier one stays.
      if (!best || std::distance(form.begin(), form.end()) >
                       std::distance(best->spelled.begin(), best->spelled.end()))
        best = Drive{form, resolved};
    }
  }
  return best;
}

std::deque<std::string> NamesOf(const std::filesystem::path& rest) {
  std::deque<std::string> names;
  for (const auto& part : rest)
    if (!part.empty() && part != ".") names.push_back(part.string());
  return names;
}

bool IsFolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenFolderPath(const std::filesystem::path& folder) {
  // O_PATH needs no right to read the folder, and the descriptor still serves as the base of the
  // *at calls. A link at the drive's own folder is followed here, unlike links below it.
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The walk from the drive's folder: `stack` holds the folders opened on the
// way (the drive's folder first), `names` what is left to walk.
class Walk {
 public:
  // Takes over `root` and closes it unless Found hands it out. `drive` is kept by reference and
  // must outlive the walk.
  Walk(const Drive& drive, int root) : drive_(drive) { stack_.push_back(root); }
  ~Walk() {
    for (int fd : stack_) ::close(fd);
  }

  DrivePlace Run(std::deque<std::string> names, LastLink last) {
    DrivePlace place;
    place.onDrive = true;
    int links = 0;
    // Links put new names at the front of the list, so it can grow as well as shrink. It runs
    // empty without a last name when the path is the drive's folder or a link's target ends in
    // "..".
    while (!names.empty()) {
      const std::string name = names.front();
      names.pop_front();
      if (name == "..") {
        // Only the drive's folder is left on the stack, so one more step up would leave the drive.
        if (stack_.size() == 1) return Fail(place, EXDEV);
        ::close(stack_.back());
        stack_.pop_back();
        shown_ = shown_.parent_path();
        continue;
      }
      const bool isLast = names.empty();
      struct stat st {};
      if (::fstatat(stack_.back(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing last name is still a place, since the caller may be about to make it; a
        // missing folder on the way is an error.
        if (isLast && errno == ENOENT) return Found(std::move(place), name);
        return Fail(place, errno);
      }
      if (S_ISLNK(st.st_mode)) {
        if (isLast && last == LastLink::Keep) return Found(std::move(place), name);
        // Followed links and repeated looks share this count: 40 are allowed and the 41st ends the
        // walk, so links that lead to each other cannot hold it forever.
        if (++links > kMaxLinks) return Fail(place, ELOOP);
        std::string target;
        if (!ReadLink(name, &target)) return Fail(place, errno);
        if (!Follow(target, &names)) {
          // Follow refuses before it changes the stack or `shown_`, so these still tell where the
          // link stands.
          place.link = drive_.spelled / shown_ / name;
          place.linkTarget = target;
          return Fail(place, EXDEV);
        }
        continue;
      }
      if (isLast) return Found(std::move(place), name);
      if (!S_ISDIR(st.st_mode)) return Fail(place, ENOTDIR);
      const int fd = ::openat(stack_.back(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // A link or a file swapped in since the look: looked at again.
      if (fd < 0 || !IsFolder(fd)) {
        if (fd >= 0) ::close(fd);
        // A descriptor that is no folder, or one of these two errors, means the name changed after
        // fstatat. It goes back to the front to be judged afresh, and counts as a link so that the
        // repeats end.
        if (fd >= 0 || errno == ENOTDIR || errno == ELOOP) {
          names.push_front(name);
          if (++links > kMaxLinks) return Fail(place, ELOOP);
          continue;
        }
        return Fail(place, errno);
      }
      stack_.push_back(fd);
      shown_ /= name;
    }
    // The drive's folder itself.
    return Found(std::move(place), ".");
  }

 private:
  bool ReadLink(const std::string& name, std::string* target) {
    std::vector<char> buffer(256);
    for (;;) {
      const ssize_t n = ::readlinkat(stack_.back(), name.c_str(), buffer.data(), buffer.size());
      if (n < 0) return false;
      // readlinkat cuts a long target without telling, so a full buffer may hold only part of it.
      // Only a shorter result is taken; otherwise the buffer grows from 256 to 512 and so on.
      if (static_cast<size_t>(n) < buffer.size()) {
        target->assign(buffer.data(), static_cast<size_t>(n));
        return true;
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  // Puts the names of where the link leads before the rest; false when it
  // leads off the drive.
  bool Follow(const std::string& target, std::deque<std::string>* names) {
    const std::filesystem::path to(target);
    if (to.is_absolute()) {
      std::filesystem::path rest;
      const std::filesystem::path normal = to.lexically_normal();
      // A link may name the drive's folder either way, so both forms are tried; `rest` is filled
      // by the one that matches.
      if (!LexicallyIn(normal, drive_.spelled, &rest) && !LexicallyIn(normal, drive_.resolved, &rest)) return false;
      // An absolute target starts again from the drive's folder, which stays open at the bottom of
      // the stack. For a drive at "/srv/shop", "/srv/shop/data/a" puts "data" and "a" before the
      // names still left.
      while (stack_.size() > 1) {
        ::close(stack_.back());
        stack_.pop_back();
      }
      shown_.clear();
      std::deque<std::string> more = NamesOf(rest);
      names->insert(names->begin(), more.begin(), more.end());
      return true;
    }
    // Relative to the folder the link stands in: its ".." are walked, and
    // one above the drive's folder leads off it.
    std::size_t depth = stack_.size() - 1;
    // Only counts, before anything is changed. From one folder below the drive's, "../x" goes 1,
    // 0, 1 and is accepted, while "../../x" would go below 0 and is refused. A ".." that passes
    // here is checked again in Run, where links among the names may have changed the depth.
    for (const auto& part : to) {
      if (part == "..") {
        if (depth == 0) return false;
        --depth;
      } else if (!part.empty() && part != ".") {
        ++depth;
      }
    }
    std::deque<std::string> more;
    for (const auto& part : to)
      if (!part.empty() && part != ".") more.push_back(part.string());
    names->insert(names->begin(), more.begin(), more.end());
    return true;
  }

  DrivePlace Found(DrivePlace place, const std::string& name) {
    place.folder = stack_.back();
    // Taken off the stack so that the destructor does not close it: the place owns this descriptor
    // now.
    stack_.pop_back();
    place.name = name;
    place.error = 0;
    return place;
  }

  static DrivePlace Fail(DrivePlace& place, int error) {
    place.error = error;
    return std::move(place);
  }

  const Drive& drive_;
  std::vector<int> stack_;
  std::filesystem::path shown_;  // where the walk stands, below the drive's folder
};

}  // namespace

DrivePlace::~DrivePlace() { Close(); }

// The member defaults hold before the assignment runs, so its Close finds AT_FDCWD and closes
// nothing.
DrivePlace::DrivePlace(DrivePlace&& other) noexcept { *this = std::move(other); }

DrivePlace& DrivePlace::operator=(DrivePlace&& other) noexcept {
  if (this != &other) {
    Close();
    folder = other.folder;
    // Leaves the other object without a descriptor, so that the folder is closed once.
    other.folder = AT_FDCWD;
    name = std::move(other.name);
    onDrive = other.onDrive;
    error = other.error;
    link = std::move(other.link);
    linkTarget = std::move(other.linkTarget);
  }
  return *this;
}

void DrivePlace::Close() {
  // AT_FDCWD is negative, so a place on no drive has nothing to close.
  if (folder >= 0) ::close(folder);
  folder = AT_FDCWD;
}

std::filesystem::path DriveFolderOf(const std::filesystem::path& hostPath) {
  const std::optional<Drive> drive = DriveOf(hostPath);
  return drive ? drive->spelled : std::filesystem::path();
}

DrivePlace PlaceBeneathDrive(const std::filesystem::path& hostPath, LastLink last) {
  const std::optional<Drive> drive = DriveOf(hostPath);
  if (!drive) {
    DrivePlace place;
    place.name = hostPath.string();
    return place;
  }
  std::filesystem::path rest;
  // Normalized as in DriveOf, so the match found there holds here as well. For the drive's folder
  // itself `rest` is empty and the walk gives the name ".".
  LexicallyIn(hostPath.lexically_normal(), drive->spelled, &rest);
  const int root = OpenFolderPath(drive->spelled);
  if (root < 0) {
    DrivePlace place;
    place.onDrive = true;
    place.error = errno;
    return place;
  }
  Walk walk(*drive, root);
  return walk.Run(NamesOf(rest), last);
}

namespace {

// Tries an action on a place again when a link was put at its last name
// after the place was found, so the lookup follows it (or refuses it).
constexpr int kPlaceTries = 8;

bool Follows(int flags) { return (flags & O_NOFOLLOW) == 0; }

}  // namespace

int OpenBeneathDrive(const std::filesystem::path& path, int flags, unsigned mode) {
  for (int tries = 0;; ++tries) {
    const DrivePlace place = PlaceBeneathDrive(path, Follows(flags) ? LastLink::Follow : LastLink::Keep);
    if (!place) {
      errno = place.error;
      return -1;
    }
    if (!place.onDrive) return ::open(place.name.c_str(), flags, static_cast<mode_t>(mode));
    // The walk has already followed any link at the last name, so one met now was put there since.
    // O_NOFOLLOW turns it into ELOOP, and the place is looked up again, 8 times at most.
    const int fd = ::openat(place.folder, place.name.c_str(), flags | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd >= 0 || errno != ELOOP || !Follows(flags) || tries + 1 == kPlaceTries) return fd;
  }
}

int StatBeneathDrive(const std::filesystem::path& path, struct stat* st, LastLink last) {
  for (int tries = 0;; ++tries) {
    const DrivePlace place = PlaceBeneathDrive(path, last);
    if (!place) {
      errno = place.error;
      return -1;
    }
    if (!place.onDrive) return last == LastLink::Follow ? ::stat(place.name.c_str(), st) : ::lstat(place.name.c_str(), st);
    const int rc = ::fstatat(place.folder, place.name.c_str(), st, AT_SYMLINK_NOFOLLOW);
    // Unlike an open, fstatat succeeds on a link, so a link put there since the walk shows only in
    // the file type.
    if (rc != 0 || last == LastLink::Keep || !S_ISLNK(st->st_mode) || tries + 1 == kPlaceTries) return rc;
  }
}

int UnlinkBeneathDrive(const std::filesystem::path& path, int flags) {
  const DrivePlace place = PlaceBeneathDrive(path, LastLink::Keep);
  if (!place) {
    errno = place.error;
    return -1;
  }
  return ::unlinkat(place.folder, place.name.c_str(), flags);
}

bool RemoveBeneathDrive(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  const DrivePlace place = PlaceBeneathDrive(path, LastLink::Keep);
  int rc = -1;
  if (!place) {
    // Puts the walk's error where the system calls leave theirs, so the lines below treat both
    // alike.
    errno = place.error;
  } else {
    rc = ::unlinkat(place.folder, place.name.c_str(), 0);
    // Linux answers EISDIR when unlinkat meets a folder without AT_REMOVEDIR. The second call
    // removes it only when it is empty.
    if (rc != 0 && errno == EISDIR) rc = ::unlinkat(place.folder, place.name.c_str(), AT_REMOVEDIR);
  }
  if (rc == 0) return true;
  if (errno != ENOENT) error.assign(errno, std::generic_category());
  return false;
}

int MakeFolderBeneathDrive(const std::filesystem::path& path, unsigned mode) {
  const DrivePlace place = PlaceBeneathDrive(path, LastLink::Keep);
  if (!place) {
    errno = place.error;
    return -1;
  }
  // The process's umask still takes bits off `mode`. A name already taken, even by a link, gives
  // EEXIST.
  return ::mkdirat(place.folder, place.name.c_str(), static_cast<mode_t>(mode));
}

int RenameBeneathDrive(const std::filesystem::path& from, const std::filesystem::path& to, unsigned renameFlags) {
  const DrivePlace source = PlaceBeneathDrive(from, LastLink::Keep);
  const DrivePlace target = source ? PlaceBeneathDrive(to, LastLink::Keep) : DrivePlace();
  if (!source || !target) {
    // The source is asked first: when it failed, `target` is an empty place whose error is 0.
    errno = !source ? source.error : target.error;
    return -1;
  }
  // EXDEV can also come from the rename itself, when the two folders are on different file
  // systems.
  if (renameFlags == 0) return ::renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str());
  return ::renameat2(source.folder, source.name.c_str(), target.folder, target.name.c_str(), renameFlags);
}

int LinkBeneathDrive(const std::filesystem::path& from, const std::filesystem::path& to) {
  const DrivePlace source = PlaceBeneathDrive(from, LastLink::Keep);
  const DrivePlace target = source ? PlaceBeneathDrive(to, LastLink::Keep) : DrivePlace();
  if (!source || !target) {
    errno = !source ? source.error : target.error;
    return -1;
  }
  // With flags 0 a link at the source name is not followed, and an existing target gives EEXIST
  // instead of being replaced. MakeLockFile relies on that to learn that another program was
  // first.
  return ::linkat(source.folder, source.name.c_str(), target.folder, target.name.c_str(), 0);
}

int MakeUniqueFileBeneathDrive(std::string& pattern, int flags) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::size_t kSuffix = 6;
  if (pattern.size() < kSuffix || pattern.compare(pattern.size() - kSuffix, kSuffix, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = pattern.size() - kSuffix; i < pattern.size(); ++i)
      pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
    // `pattern` already holds the name tried, which is how the caller learns it. O_EXCL makes a
    // taken name fail with EEXIST, the one error that draws another suffix.
    const int fd = OpenBeneathDrive(pattern, flags | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

DIR* OpenFolderListing(const std::filesystem::path& folder) {
  const int fd = OpenBeneathDrive(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // On success the listing owns the descriptor and closedir closes it; on failure it is still ours
  // to close, with errno saved because close may change it.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return dir;
}

}  // namespace korv
