#pragma once
// The names of the hidden files a writer keeps beside the file it writes
// (its lock file, its temporary files): "." + the file's name + a suffix.
// A file whose name is already near the longest a folder takes would get a
// side name too long to make, and could then never be written. Such a name
// keeps the head of the file's name and a fingerprint of the whole name in
// place of its tail, so it fits and still belongs to that file alone.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

// The longest file name the folder of `target` takes, in bytes (255 where
// the file system does not say).
std::size_t LongestNameIn(const std::filesystem::path& folder);

// "." + the name of `target` + `suffix`, shortened when it and `room` more
// bytes (a unique ending the caller adds) would not fit in a name of the
// target's folder. The same target always gets the same name.
std::string SideFileName(const std::filesystem::path& target, std::string_view suffix, std::size_t room = 0);

}  // namespace korv
