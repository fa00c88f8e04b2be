#pragma once
// Where the installation's own settings live: the "Windows directory" of the
// programs (dedever32.ini, jobqueue.ini and the drive map are there).
#include <filesystem>

namespace korv {

// The user's home folder: $HOME, else the password database's entry.
std::filesystem::path HomeDirectory();

// $KORVALINE_WINDIR when set and not empty, else ~/.config/korvaline.
// The folder is not created here.
std::filesystem::path WindowsDirectory();

}  // namespace korv
