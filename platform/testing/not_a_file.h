#pragma once
// Things that stand where a program expects a file to read: a named pipe,
// a device and a folder. Each program must answer such a name with its
// "cannot open" answer at once; a pipe opened for reading would hold the
// program until a writer came. The watch below plays that writer after a
// deadline, so a program that does wait makes its test fail rather than
// hang it.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korv::testing {

enum class NotAFile { kPipe, kDevice, kFolder };
inline constexpr NotAFile kNotAFileKinds[] = {NotAFile::kPipe, NotAFile::kDevice, NotAFile::kFolder};

const char* NotAFileName(NotAFile kind);

// Puts a named pipe, a device (a link to /dev/zero) or a folder at `path`,
// removing whatever was there.
void PlaceNotAFile(const std::filesystem::path& path, NotAFile kind);

// Puts at `path` a file that opens and whose every read fails
// (Input/output error): a link to the reading process's own memory, whose
// first page is never mapped.
void PlaceUnreadableFile(const std::filesystem::path& path);

// What may stand where a program expects a file to read: each thing that
// is no file, then a file whose every read fails.
struct FileStandIn {
  const char* name;
  std::function<void(const std::filesystem::path&)> place;
  bool unreadable;  // the file whose reads fail
};
std::vector<FileStandIn> FileStandIns();

// What may stand where a program writes a file it then cannot write: a
// file marked read-only holding `text`, then each thing that is no file.
std::vector<FileStandIn> UnwritableStandIns(const std::string& text);

// Runs `open` and answers whether it waited on the named pipe at `pipe` (if
// it is one). Once `deadline` has passed, a reader held on the pipe is let
// go: the pipe is opened for writing and closed, the reader finds it empty,
// and the answer is true. The answer rests on what the program did, not on
// how long it took, so a slow start on a busy machine is no failure.
bool WaitedOnPipe(const std::filesystem::path& pipe, const std::function<void()>& open,
                  std::chrono::milliseconds deadline = std::chrono::milliseconds(2000));

// The same for a program that opens the pipe to write (a log, a file it
// saves): once `deadline` has passed, a writer held on the pipe is let go
// by a reader that takes whatever it writes until `open` returns, and the
// answer is whether anything came through the pipe.
bool WaitedOnPipeToWrite(const std::filesystem::path& pipe, const std::function<void()>& open,
                         std::chrono::milliseconds deadline = std::chrono::milliseconds(2000));

}  // namespace korv::testing
