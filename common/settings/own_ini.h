#pragma once
// The programs' own scanner for large ini-style text files (the job queue
// file), used instead of the profile functions. Section and key names match
// whatever the case of their letters "A" to "Z" (queue and job names are
// names: a letter outside ASCII matches itself alone); values come back as
// the file spells them.
//
// The text-level functions work on the whole file held in memory, so a
// caller that must keep a lock across a read-modify-write (the program-number
// counter) can read, change and write under one lock.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// "name = value" becomes "name=value"; a value wrapped in a pair of equal
// quotes loses them. Lines without "=", or with it first or last, are only
// trimmed of spaces.
std::string NormaliseIniLine(std::string_view line);

// ReadIniValue on text already in memory. `output` receives at most
// outputSize - 1 characters and a terminator; with an empty key it receives
// the section's key names, each ended by NUL and the list by a second NUL.
// Returns the length of the (first) text in the output.
int ReadIniValueFromText(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view defaultValue, char* output, int outputSize);

// One key line of a file, with the section it stands in; the section and
// the key as the file spells them, the value as ReadIniValueFromText gives it.
struct IniKeyLine {
  std::string section;
  std::string key;
  std::string value;
};

// Every key line of the text in file order, read by the rules of
// ReadIniValueFromText: lines before the first section belong to none and
// are left out, as are lines without "=".
std::vector<IniKeyLine> ReadIniKeyLines(std::string_view text);

// The text with `key` of `section` set to `value` (an empty key clears the
// section's lines, keeping its header). Unchanged lines keep every byte,
// their line ends included; new lines end with CR LF.
std::string RewriteIniText(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);

// The text without the lines of `key` in `section` (every one, should the
// key or the section stand twice). Other lines keep every byte.
std::string RemoveIniKeyText(std::string_view text, std::string_view section, std::string_view key);

// The key line as written: the trimmed key, "=" unless it ends with one,
// then the value.
std::string FormatIniKeyLine(std::string_view key, std::string_view value);

// The key a write stores for `key`: without the blanks at its ends (a
// program number padded with blanks is queued under its characters).
std::string_view StoredIniKey(std::string_view key);

// True when none of the texts holds CR, LF or NUL: such a text would add
// lines to a shared file.
bool IsSafeIniText(std::string_view text);

// Reads `key` of `section` from `file`; the default when the file, section
// or key is missing or the value is empty. A buffer size below 1 returns 0.
int ReadIniValue(std::string_view section, std::string_view key, std::string_view defaultValue, char* output,
                 int outputSize, const std::filesystem::path& file);

// Writes or replaces `key`=`value` in `section` of `file`, creating the file
// when it is missing, starting from `newFileText` (the job queue file's
// version section). The file is rewritten under its lock through a unique
// temporary file renamed over it. Returns 1 on success, 0 on failure (with
// *error); texts holding CR, LF or NUL are refused.
int WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                  const std::filesystem::path& file, std::string* error = nullptr,
                  std::string_view newFileText = {});

// WriteIniValue for a caller that holds the file's lock already (FileLock
// on `file`), so that what it read and what it writes are one step.
int WriteIniValueHoldingLock(std::string_view section, std::string_view key, std::string_view value,
                             const std::filesystem::path& file, std::string* error = nullptr,
                             std::string_view newFileText = {});

}  // namespace korv
