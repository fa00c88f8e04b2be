#pragma once
// Updates of a key file in place, kept whole against a crash and a failed
// write by a journal beside the file (".avlkey.tap.journal" beside
// avlkey.tap). Before a record changes, the journal holds every run of bytes
// the update changes, as it was and as it will be, and is on the disk; then
// the runs are written into the key file and the key file is flushed; then
// the journal's opening bytes are cleared. An update costs its own few
// records, however many keys the file holds.
//
// The journal file stays from one update to the next and is written over in
// place: once it exists and its folder entry is on the disk (flushed once
// per open of the key file), an update creates, grows and removes nothing,
// and each flush carries only the bytes written. Bytes past a journal's
// check sum are a longer journal's remains and are ignored.
//
// After a crash the next open finds the journal. When the key file holds
// every new run, the update was complete and stays; otherwise the old runs
// are written back. A journal that is not whole was cut short before the key
// file was touched and is only cleared. A journal names the file it was
// written for (device and inode), so one left behind by a file since
// replaced by a new one is cleared too. Clearing is not flushed: a cleared
// journal that comes back after a power loss finds the new runs in place
// and is cleared again.
#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>

#include "tapedir/avl_file_bytes.h"

namespace korv::avl {

std::filesystem::path JournalPathFor(const std::filesystem::path& keyFile);

// A journal's bytes for the key file on `device` with `inode`: `fields` are
// what follows the file's identity (its sizes and runs), and the check sum
// is added. The journal's writer uses it, and so do tests that plant one.
std::string StampedJournal(uint64_t device, uint64_t inode, std::string_view fields);

enum class UpdateOutcome {
  kDone,
  // Failed; the key file holds its old bytes again and *error says why.
  kFailed,
  // Failed, and the old bytes could not be written back either: the file
  // must not be worked on until its journal has been replayed (next open).
  kFailedMidway,
};

// Writes the update into the open key file (see above); *error is the error
// number of a failure.
UpdateOutcome ApplyKeyFileUpdate(OpenKeyFile& file, const KeyFileUpdate& update, int* error);

// Finishes or undoes an update that a crash interrupted, from the journal
// beside the open file; true when there was none or it has been dealt with,
// false (with *error) when the file could not be brought back.
bool RecoverKeyFile(OpenKeyFile& file, int* error);

}  // namespace korv::avl
