/*
 * Finds the home and settings folders from the environment, an empty variable counting as unset;
 * with neither HOME nor a password entry, home is "/".
 */
#include "platform/fs/windows_dir.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace korv {

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::filesystem::path WindowsDirectory() {
  if (const char* dir = std::getenv("KORVALINE_WINDIR"); dir && *dir) return dir;
  return HomeDirectory() / ".config" / "korvaline";
}

}  // namespace korv
