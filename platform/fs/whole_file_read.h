#pragma once
// Reading a whole file into memory, checked at every step: the file is
// opened through the one regular-file open (platform/fs/regular_file.h),
// room for all of it is taken at once, and it is read to its end; a read
// that fails on the way fails the whole read and leaves no bytes behind. A
// reader that went on with the part it had would convert half a tape, or
// write back settings it never saw whole, and say nothing. Room that cannot
// be had throws std::bad_alloc, as any allocation does, for the program's
// own handling of memory that runs out.
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

struct WholeFileRead {
  int error = 0;  // errno of the open or the read
  bool notRegular = false;  // there, but no regular file: nothing was opened
  bool opened = false;  // it opened: `error` is the read's
  explicit operator bool() const { return error == 0 && !notRegular; }
};

// Reads the regular file at `path` into `bytes`; `bytes` is empty after a
// failure.
WholeFileRead ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// The same for a file the caller has open already (held with its share
// modes): all of it from its start, whatever the descriptor's position.
// 0 or the errno of the failure.
int ReadWholeDescriptor(int fd, std::string& bytes);

// The same for a shared file read to be changed and written back (the job
// queue, a counter, a settings file): a link at its name is refused as
// what is no file is, and nothing is read through it, as its writer would
// refuse to replace it.
WholeFileRead ReadWholeFileToChange(const std::filesystem::path& path, std::string& bytes);

// Why such a read failed, for a message: "<path>: a link or not a plain
// file: remove it, then try again" for what is no file or a link, else
// "cannot read <path>: " and the system's text of the error.
std::string ReadToChangeError(const std::filesystem::path& path, const WholeFileRead& read);

// Reads at most `size` bytes from the start of a file (a header that says
// what the file is): fewer only where the file ends.
WholeFileRead ReadFileHead(const std::filesystem::path& path, size_t size, std::string& bytes);
// The same for a file the caller has open; 0 or the errno of the failure.
int ReadDescriptorHead(int fd, size_t size, std::string& bytes);

// Whether the file a descriptor is open on holds exactly `bytes`, read
// back in pieces from its start: a reader that let its copy of the file go
// can still tell whether something it made is the file. False when a read
// fails.
bool DescriptorHolds(int fd, std::string_view bytes);

// Why a read failed, for a message: "not a file", or the system's text of
// the error ("Input/output error").
std::string WholeFileReadError(const WholeFileRead& read);

}  // namespace korv
