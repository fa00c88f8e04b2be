#pragma once
// A step run by another user of a shared folder, in a process of its own:
// for tests of what one user's program makes and another's must use. Only
// the superuser can become another user (and only where the system lets
// it take the made-up ids below); a test asks CanActAsOtherUsers first and
// skips saying so when it cannot.
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace korv::testing {

struct OtherUser {
  uid_t uid;
  gid_t gid;
  mode_t umask;  // the umask the user's programs run with
};

// Two users of one group that no real account holds.
inline constexpr gid_t kShopGroup = 4240;
inline constexpr OtherUser kFirstShopUser{4241, kShopGroup, 022};
inline constexpr OtherUser kSecondShopUser{4243, kShopGroup, 077};

bool CanActAsOtherUsers();

// A folder `name` (made with its parents) in `parent` with `mode`, of the
// shop's group when the test may give it one, and a parent every user may
// pass through: a shared folder of a drive.
std::filesystem::path MakeSharedFolder(const std::filesystem::path& parent, const std::string& name, mode_t mode);

// What `step` returns when `user` runs it in a child process ("cannot
// become the user" when the child could not).
std::string AsUser(const OtherUser& user, const std::function<std::string()>& step);

}  // namespace korv::testing
