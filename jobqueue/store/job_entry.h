#pragma once
// One job of the job queue file: key = job name (the NC program number),
// value = tape path, transmissions, time stamp and, for jobs of the AVL data
// tree, the AVL name, separated by commas.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/runtime/job_line.h"

namespace korv {

enum JobDirType : int16_t { kJobDirNormal = 0, kJobDirAvl = 1, kJobDirFree = 2 };

struct JobEntry {
  std::string jobName;    // the key; upper-cased when written
  std::string queueName;  // the section
  std::string drive;      // drive letter, optionally with ":" (first character used)
  int16_t dirType = kJobDirNormal;
  std::string directory;  // production or AVL directory, or a Free job's folder ("\" for the root)
  std::string tapeFile;   // file name, or "f<record>.tap" for AVL jobs
  int16_t transmissions = 0;
  std::string timeStamp;  // "YYMMDDhhmmss"
  std::string avlName;    // AVL jobs only
};

// A job value split into its fields; `dirType` is the form the path has.
struct ParsedJobValue {
  std::string drive;
  int16_t dirType = kJobDirNormal;
  std::string directory;
  std::string tapeFile;  // lower-cased
  int transmissions = 0;  // as the value holds it; a JobEntry holds EntryTransmissions
  std::string timeStamp;
  std::string avlName;
};

// The transmissions of a parsed value as a JobEntry holds them: held at the
// nearest limit of its 16 bits.
int16_t EntryTransmissions(const ParsedJobValue& parsed);

// The transmissions typed in the editor: 0 unless a whole number that fits
// 16 bits.
int16_t TransmissionsOf(const std::string& text);


// The one reading of a job's value, for every program that reads one.
// Fields are taken exactly from the character after their comma (so the
// CAD programs' ", 0, stamp" keeps the blank before the stamp); the
// transmissions are read as a number after blanks (AtoiIntC); a fourth
// field is the AVL name, trimmed.
ParsedJobValue ParseJobValue(std::string_view value);

// The value written for `entry` with the data-tree root `rootDir` (the
// NestRootDir setting, e.g. "\vendrake"): Normal jobs
// d:<root>\user\prod\<dir>\tape\<file>, AVL jobs d:\nest\user\<dir>\tape\<file>
// and the AVL name, Free jobs d:<dir>\<file>. Empty when a field cannot be
// stored: a field IsStorableJobField refuses, a Normal or AVL directory
// (or any tape file) that is not a plain name, or a value longer than
// every reader takes (IsStorableJobValue).
std::string FormatJobValue(const JobEntry& entry, std::string_view rootDir);

}  // namespace korv
