#pragma once
// A job's line in the job queue file, as every program that writes one
// writes it (the job queue manager, the DNC server stamping a tape it sent,
// the CAD programs' post-processors queueing a new tape), and what such a
// line may hold. The file is read by two ini readers (the CAD programs' own
// and the job queue store's, which the DNC server shares) and by the job
// queue manager's list, so what one program stores every other one must
// find again under the same name: the rules below are the strictest of
// those readers, and each program refuses a name or field they refuse where
// the name is made, with its own message.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// The value of a job's line: the tape's path, the transmissions, then the
// time stamp and the AVL library's name when there are ones, joined by
// commas. The transmissions are written as the runtime's Str writes a
// number, with a blank before a count that is not negative (" 0", " 3",
// "-1"). Without a stamp the value ends after the count; the library name
// follows the stamp. The texts go in as they are.
std::string JobLineValue(std::string_view tapePath, long transmissions, std::optional<std::string_view> stamp,
                         std::optional<std::string_view> libraryName = std::nullopt);

// The tape's path as a job's value holds it: up to its first comma. Every
// program that opens a job's tape or asks which tape a job names takes it
// so (platform/fs/named_file.h says which file it is).
std::string_view JobValueTapePath(std::string_view value);

// A job of the job queue file: its queue and its name, as the file spells
// them.
struct QueuedJobName {
  std::string queue;
  std::string job;
};

// The jobs as a message names them: "job 11 for Plasma", "job 7 for Plasma
// and job 8 for Burny".
std::string QueuedJobsText(const std::vector<QueuedJobName>& jobs);

// What a writer that finds no job queue file starts the file with: the
// current version, as the job queue manager's conversion leaves a file it
// made, so the DNC server, which serves only that version, takes the file
// and the CAD programs stamp the jobs they add to it.
inline constexpr std::string_view kNewJobQueueFileText = "\r\n[System]\r\nFileVersion=1\r\n";

// The longest value every reader takes whole: the CAD programs read a job's
// value into 256 bytes with its terminator, the job queue manager and the
// DNC server find no job whose value is longer than 256.
inline constexpr std::size_t kJobValueLimit = 255;

// Whether `name` can stand as a queue, the header of a section: not empty,
// no line break or NUL, no bracket, which would end the header early, and
// no "=", around which the CAD programs' reader closes up blanks.
bool IsStorableQueueName(std::string_view name);

// Whether `name` can stand as a job, a key of its queue, and be found again
// by it: not empty; no line break or NUL; no "=" or bracket, which would
// read back as another key or a header; no ";" first, which makes the line
// a comment; no blank first or last, which the readers trim off a key; and
// no no-break space (character 160), which brackets the name in the job
// queue manager's list.
bool IsStorableJobName(std::string_view name);

// Whether `text` keeps its place as one field of a job's value (the tape's
// path, a directory or tape file it is made of, the stamp, the AVL name):
// no comma, which the readers split the value at, no line break or NUL.
bool IsStorableJobField(std::string_view text);

// Whether a whole value can be stored: no line break or NUL; no longer than
// kJobValueLimit; no blank at either end and no quote first, which the CAD
// programs' reader trims off or takes as the value's quotes.
bool IsStorableJobValue(std::string_view value);

}  // namespace korv
