#pragma once
// The job queue file's own ini reader and writer. The file outgrows what the
// profile functions handle well and several programs change it at once, so
// every call scans it line by line from the start; nothing is cached.
//
// Lines end with CR LF. Section and key names are compared after
// upper-casing "a" to "z" on both sides (queue and job names are names, a
// letter outside ASCII stays as it is), nothing trimmed: a header line must read exactly
// "[NAME]" and a key line must start with exactly "KEY=". A section ends at
// the next line that starts with "[".
//
// A writer that finds no file creates it as the current version of the job
// queue file (kNewJobQueueFileText) before its change.
//
// Writers hold the file's advisory lock for the whole read-modify-write and
// replace the file through a unique temporary file; readers need no lock.
// Errors are written to the transaction log and never shown; the caller
// always gets a result.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fs/prefaulted_bytes.h"

namespace korv {

// Longest key list LGPPIni builds before it stops appending.
constexpr size_t kKeyListLimit = 32000;
// Retries of a busy file after the first try.
constexpr int kLargeIniRetries = 8;

// A name that can stand as a section (a queue) of the file: not empty, and
// nothing that would split its header line or read back as another header.
bool IsQueueSectionName(std::string_view section);
// A name that can stand as a key and be found again by it: not empty;
// nothing that would split its line or read back as another key or a
// header ("=", brackets); no ";" first, which makes the line a comment;
// no blank first, which a reader of the job list trims off.
bool IsStorableKey(std::string_view key);

// The text of a whole file with `key` of `section` set to `value`, as
// LWPPIni writes it (an empty value deletes the key line), for a writer
// that changes more than one key's line and replaces the file once.
std::string IniTextWithKey(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);

// The value of `key` in `section` of a whole file's text, as LGPPIni reads
// it; `fallback` when the file has no such key.
std::string IniTextValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback);

class LargeIni {
 public:
  // `logLine` is the program's transaction log writer (port, text).
  using LogFn = std::function<void(int port, const std::string& text)>;
  explicit LargeIni(LogFn logLine) : log_(std::move(logLine)) {}

  // Reads `key` of `section`; with an empty key, the section's key list
  // (each key upper-cased and followed by a NUL, one more NUL at the end).
  // `buffer` receives the value, or `defaultValue` when the key is missing
  // or the file cannot be read, or "" when that is longer than `size`.
  // Returns the length of what `buffer` received.
  int16_t LGPPIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                  std::string& buffer, int16_t size, std::string_view file);

  // The section of `file` named `section` (compared upper-cased, as the
  // readers do), spelled as its header spells it; empty when the file has
  // no such section, the name is no section name, or the file cannot be
  // read (logged as LGPPIni logs it).
  std::string FindSection(std::string_view section, std::string_view file);

  // Sets `key` of `section` to `value`, creating the section and the file
  // when missing; an empty value deletes the key line. Returns the length of
  // the line written (key=value), or 0 when no line was written: a delete,
  // a refused key or value, or a failed update.
  int16_t LWPPIni(std::string_view section, std::string_view key, std::string_view value, std::string_view file);

  // Deletes `oldKey` and sets `newKey` to `value` in one update of the file,
  // under one lock: every reader and writer finds the line under one name or
  // the other, never under neither. An empty value is refused. Returns what
  // LWPPIni returns for the new line; lastWriteSucceeded() tells whether the
  // file was written.
  int16_t RenameKey(std::string_view section, std::string_view oldKey, std::string_view newKey,
                    std::string_view value, std::string_view file);

  // Builds the value from the one the file holds: under one lock, reads
  // `oldKey` of `section` (none when the key is missing) and sets `newKey`
  // (the same key or a new name, whose line replaces the old one) to what
  // `make` returns for it. So a value changed by another program between
  // the caller's read and its write is not put back. Nothing is written
  // when `make` returns an empty value or one that would break the file.
  // Returns what LWPPIni returns; lastWriteSucceeded() tells whether the
  // file was written.
  using ValueFrom = std::function<std::string(const std::optional<std::string>& current)>;
  int16_t UpdateKey(std::string_view section, std::string_view oldKey, std::string_view newKey,
                    const ValueFrom& make, std::string_view file);

  // A step of the caller's own inside a write's lock, so what it decides on
  // is what the file holds when it is written. `decide` is given the value
  // of the first edit's key as the file holds it (none when the key is
  // missing) and the whole file's text, before anything is written; false
  // leaves the file as it is (lastWriteSucceeded() stays true). `afterWrite`
  // runs once the file is written, before the lock is let go.
  struct LockedStep {
    std::function<bool(const std::optional<std::string>& current, std::string_view text)> decide;
    std::function<void()> afterWrite;
  };
  // LWPPIni with `step` inside its lock.
  int16_t LWPPIniWithin(std::string_view section, std::string_view key, std::string_view value,
                        const LockedStep& step, std::string_view file);
  // UpdateKey with `step` inside its lock, decided before `make` is asked.
  int16_t UpdateKeyWithin(std::string_view section, std::string_view oldKey, std::string_view newKey,
                          const ValueFrom& make, const LockedStep& step, std::string_view file);
  // UpdateKeyWithin of one key in one try that does not wait for a busy
  // file, as TryLWPPIni, for a caller that must not stall; with `busy`
  // null, the tries and waits of LWPPIni.
  int16_t TryUpdateKeyWithin(std::string_view section, std::string_view key, const ValueFrom& make,
                             const LockedStep& step, std::string_view file, int retriesLeft, bool* busy);

  // One try of LWPPIni that does not wait for a busy file, for a caller
  // that must not stall (it tries again later by its own clock). A busy
  // file is logged as LWPPIni logs each busy try and sets *busy, unless
  // `retriesLeft` is 0: then, as after LWPPIni's last retry, the update is
  // canceled and *busy is false. Returns what LWPPIni returns.
  int16_t TryLWPPIni(std::string_view section, std::string_view key, std::string_view value, std::string_view file,
                     int retriesLeft, bool* busy);

  // Errors handled in the last call.
  void ClearLargeIniError() {
    errors_ = 0;
    lastError_ = 0;
  }
  int errorCount() const { return errors_; }
  // The runtime error number of the last error of the last call (0: none).
  int lastError() const { return lastError_; }
  // False when the last LWPPIni did not write the file. True when the new
  // file stands, even when the drive reported an error after it was put in
  // place (lastWriteFailure then says so): the update is made, and is not
  // to be made again.
  bool lastWriteSucceeded() const { return lastWriteOk_; }
  // Why the last write did not write the file, for the user: the file as
  // the caller named it and the cause ("c:\vendrake\system\jobqueue.dat:
  // No space left on device"); after a write the drive did not confirm,
  // what it reported (UnconfirmedWriteText); empty after a write that
  // succeeded.
  const std::string& lastWriteFailure() const { return lastFailure_; }

  // How long one try waits for another program's update to finish.
  void SetBusyWaitMs(int ms) { busyWaitMs_ = ms; }

 private:
  void Error(const char* operation, std::string_view file, int point, int error);
  // An update refused for what stands at the file, its lock or on their
  // way: the log says that, not an error number.
  void Refused(std::string_view file, int error, std::string_view cause);
  void WriteFailed(std::string_view file, std::string_view cause);
  void Log(const std::string& text);
  struct KeyEdit {
    std::string_view key;
    std::string_view value;
  };
  int16_t WriteKeys(std::string_view section, std::initializer_list<KeyEdit> edits, std::string_view file,
                    int retries, int waitMs, bool* busy, const ValueFrom* make = nullptr,
                    const LockedStep* step = nullptr);
  LogFn log_;
  int errors_ = 0;
  int lastError_ = 0;
  bool lastWriteOk_ = true;
  std::string lastFailure_;
  int busyWaitMs_ = 200;
  // Room for the file's bytes, read afresh by every call and kept only as
  // room, so a look-up does not take and give back a block of the file's
  // size each time.
  PrefaultedBytes fileBytes_;
};

}  // namespace korv
