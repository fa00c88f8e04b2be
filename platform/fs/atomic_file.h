#pragma once
// Whole-file replacement that a reader never sees half-done: the new bytes go
// to a unique temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. A writer that gets its bytes
// bit by bit (an upload from a machine) takes the same steps one at a time:
// CreateTempFileFor, WriteAllToFile as the bytes come, CommitTempFile.
//
// A target that is write-protected (platform/fs/write_protection.h) is
// never replaced: the write fails with EACCES before its temporary file is
// made, and a commit fails the same way when the target was marked
// read-only meanwhile, so each writer reports it as a file it cannot open
// for writing. Nor is a target where a symbolic link, a folder or anything
// else than a plain file stands, found there before or after the new bytes
// were written: the error names the target and says to remove what stands
// there (platform/fs/regular_file.h), and what stands there is left as it is.
//
// The new file gets the rights of the file it replaces (and its group,
// where the user may give it that); a file made where none was gets the
// rights its folder gives (platform/fs/new_file_rights.h), whatever the
// umask.
//
// The temporary files of a target are named "." + its file name + ".tmp" and
// six characters (a name too long for that keeps its head and a fingerprint,
// platform/fs/side_file_name.h). The first names tried are numbered ("000000", "000001",
// ...), so the leftovers of a killed writer are found by trying those few
// names, at a cost that does not grow with the folder; a name made at random
// is taken only when every numbered one is held by a live writer.
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {

struct TempFile {
  int fd = -1;
  std::filesystem::path path;
};

// How many numbered temporary names a prefix has.
inline constexpr int kNumberedTempNames = 16;

// The prefix of the temporary files of `target` (".queue.dat.tmp").
std::string TempPrefixFor(const std::filesystem::path& target);
// True when `fileName` is a temporary file name of `prefix`: the prefix and
// six characters.
bool IsTempNameOf(std::string_view fileName, std::string_view prefix);

// A new, empty file named `prefix` and six characters in `folder`, opened
// for writing (with the rights its folder gives) and locked (flock) until
// its descriptor is closed, so nobody takes it for a dead writer's
// leftover. Returns fd -1 and sets *error when the folder cannot take a
// file.
TempFile CreateUniqueTempFile(const std::filesystem::path& folder, std::string_view prefix,
                              std::string* error = nullptr);
// The same with the prefix of `target`, in the folder of `target`: for a
// writer that fills the file itself and renames it over `target`, with the
// rights of the file there. None for a write-protected target (EACCES) or
// one where no plain file stands.
TempFile CreateTempFileFor(const std::filesystem::path& target, std::string* error = nullptr);

// Removes the temporary files of `target` that writers killed before their
// rename left behind; one that a live writer holds is kept. Each numbered
// name is tried; the folder is listed once per process for names made at
// random (by a writer that found every numbered name taken, or by an older
// version of this writer).
void RemoveStaleTempFiles(const std::filesystem::path& target);

// Removes from `folder` the temporary files of every target whose writers
// are gone (those still being written stay): for a start-up that may follow
// a writer killed before its rename, listing the folder once.
void RemoveStaleTempFilesIn(const std::filesystem::path& folder);

// Writes all of `bytes` to `fd`, retrying short writes; false (errno set)
// when the drive refuses a write. Each write is a write step of the fault
// layer and goes onto its drive.
bool WriteAllToFile(int fd, std::string_view bytes);

// What a write left where its target is. A failure the drive reports once
// the temporary file was renamed over the target (its close, the folder's
// flush) leaves the new file standing: the change happened, and a caller
// that counts, numbers or appends must not make it again; it tells the
// failure (UnconfirmedWriteText) and goes on as after a write.
enum class FileWriteState {
  kNotWritten,   // the target is as it was: nothing changed
  kWritten,      // the new file stands and the drive confirmed it
  kUnconfirmed,  // the new file stands, but the drive reported an error after the rename
};

struct FileWrite {
  FileWriteState state = FileWriteState::kNotWritten;
  // The new file stands where the target was, confirmed or not.
  bool NewFileStands() const { return state != FileWriteState::kNotWritten; }
  bool Unconfirmed() const { return state == FileWriteState::kUnconfirmed; }
  bool Confirmed() const { return state == FileWriteState::kWritten; }
  // Written and confirmed: what a caller that only reports a failure asks.
  explicit operator bool() const { return Confirmed(); }
};

// What is told of a write the drive did not confirm: "<file> was written,
// but the drive reported an error after it: <cause>", with the file as the
// user knows it.
std::string UnconfirmedWriteText(std::string_view file, int cause);

// Flushes and closes `temp` and renames it over `target`, then flushes the
// folder: the last steps of an atomic write, for a writer that filled the
// temporary file itself. Not written: the temporary file is gone, the
// target untouched, *error says why. Unconfirmed: the new file stands and
// *error is UnconfirmedWriteText. `temp.fd` is closed either way; errno
// holds the cause of a failure.
FileWrite CommitTempFile(TempFile& temp, const std::filesystem::path& target, std::string* error = nullptr);

// Writes `bytes` to a unique temporary file beside `target` and renames it
// over `target`, with the results of CommitTempFile. Temporary files of
// `target` that killed writers left behind are removed first.
FileWrite WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                              std::string* error = nullptr);

// The first steps of WriteFileAtomically, for a writer that puts the file
// in place later (under a lock of its own, so that only the rename waits for
// it): `bytes` go to a unique temporary file beside `target` and are
// flushed. The file stays open, and so held (nobody takes it for a dead
// writer's leftover), until PlaceFlushedTempFile or DiscardTempFile. fd -1,
// with *error and errno set, when it could not be made, written or flushed;
// nothing is left behind then.
TempFile WriteFlushedTempFile(const std::filesystem::path& target, std::string_view bytes,
                              std::string* error = nullptr);

// The last steps: renames the flushed `temp` over `target`, closes it and
// flushes the folder, with the results of CommitTempFile.
FileWrite PlaceFlushedTempFile(TempFile& temp, const std::filesystem::path& target, std::string* error = nullptr);

// PlaceFlushedTempFile without the folder's flush, for a writer that holds
// another file's lock for the rename alone: it flushes the folder
// (SyncFolder) once it has let go, and tells a failure of that flush as
// UnconfirmedWriteText. Unconfirmed when only the close after the rename
// failed.
FileWrite RenameFlushedTempFile(TempFile& temp, const std::filesystem::path& target, std::string* error = nullptr);

// Closes and removes a temporary file that is not to be put in place.
void DiscardTempFile(TempFile& temp);

// Flushes the folder itself, so a file created, renamed or removed in it is
// still so after a power loss. A folder that cannot be opened for reading or
// a file system that cannot flush folders (EINVAL) is not an error; a folder
// flush that fails on the disk is. Goes through the fault layer's folder
// flush step.
bool SyncFolder(const std::filesystem::path& folder);

}  // namespace korv
