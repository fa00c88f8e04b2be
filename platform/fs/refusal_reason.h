#pragma once
// What stands where a file was refused, and what to do about it, in one
// sentence for a message that already names the file: a link on its way
// that leads off its drive (the link and where it leads), a link at its
// own name, a named pipe, a folder, a device, or a file of another user
// that the user's group may not write. Every program says it the same way,
// in its box or its log line, so the user can tell what to remove or whom
// to ask.
#include <filesystem>
#include <string>

namespace korv {

// The cause, as it follows the file's name and a colon: "it is a link to
// /home/ann/jobs.dat, which leads off the drive: remove it, then try
// again", "its folder /srv/n/nest/system is a link to ...". Empty when a
// plain file the user may read and write, or nothing, stands there.
std::string RefusalReason(const std::filesystem::path& path);

// The same as a sentence of its own: "It is a named pipe, not a plain file:
// remove it, then try again."
std::string RefusalSentence(const std::filesystem::path& path);

}  // namespace korv
