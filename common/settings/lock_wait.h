#pragma once
// Taking a shared file's lock without waiting forever: a program that hangs
// while holding it must not hang every other program on the site.
#include <filesystem>
#include <functional>
#include <string>

namespace korv {

class FileLock;

// Tries to take the lock of `shared` until `timeoutMs` have passed, calling
// `whileWaiting` (when given) between tries so a caller can keep its windows
// alive. False with *error when the lock could not be had.
bool AcquireLockWithin(FileLock& lock, const std::filesystem::path& shared, int timeoutMs,
                       const std::function<void()>& whileWaiting = {}, std::string* error = nullptr);

}  // namespace korv
