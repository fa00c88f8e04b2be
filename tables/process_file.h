#pragma once
// The process table process.dat read and written whole, as the system
// manager keeps it: the list of valid processes and, per process, its rates,
// default leads, directions, kerf options and thickness rows. Missing keys
// read as the system manager's defaults (tables/table_defaults.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/material_files.h"

namespace korv::tables {

inline constexpr size_t kMaxProcesses = 20;
inline constexpr size_t kMaxThicknessRows = 100;
inline constexpr size_t kProcessNameWidth = 64;

struct ThicknessRow {
  float Thickness = 0;     // mm
  float PierceTime = 0;    // s
  float FeedRate = 0;      // mm/min
  float LeadinLength = 0;  // mm
  float NozzleSize = 0;    // mm
};

struct ProcessRecord {
  std::string Name;  // at most 64 characters; the section name
  float Rapid = 0;
  float LineMarkRate = 0;
  std::string Leadin = "    ";  // "Line", "Arc ", "A180"; anything else is no type
  int16_t Angle = 0;
  std::string Leadout = "    ";
  int16_t Leadoutangle = 0;
  int16_t MajorDir = 0;
  int16_t MinorDir = 0;
  int16_t MinorOpenKerf = 0;
  int16_t Extension = 0;
  int16_t Leadoutextension = 0;
  int16_t LeadoutPercent = 0;
  int16_t LeadoutOverrun = 0;
  int16_t AddKerf = 0;
  int16_t ThicknessCount = 0;
  std::array<ThicknessRow, kMaxThicknessRows> Rows{};
};

// The table of up to 20 processes, in file order.
using ProcessTable = std::vector<ProcessRecord>;

// Entry `dest` (from 1) takes every field of entry `source` but the name;
// a source below 1 gives the defaults of a new process.
void SetProcessRecord(ProcessTable& table, int dest, int source);

// The field after the next comma, from its first digit or point on: "0" for
// an empty text, empty when there is no further comma or no number.
std::string NextNumberField(std::string& text);

// Empties the table and fills it from the file. NotFound leaves it empty;
// TooBig when the file lists more than 20 processes or a process has more
// than 100 rows (the first ones are kept).
TableReadResult ReadProcessDat(const std::filesystem::path& file, ProcessTable& table);
// Replaces the file whole. The names are cleaned and stored back.
bool WriteProcessDat(const std::filesystem::path& file, ProcessTable& table, std::string* error = nullptr);
// The same for a caller that holds the file's lock.
bool ReplaceProcessDat(const std::filesystem::path& file, ProcessTable& table, std::string* error = nullptr);
std::string FormatProcessFile(ProcessTable& table);

// A process of the list with the thickness range of its rows.
struct ProcessSummary {
  std::string Name;
  float MinThickness = 0;
  float MaxThickness = 0;
};
TableReadResult ReadProcessList(const std::filesystem::path& file, std::vector<ProcessSummary>& processes);

}  // namespace korv::tables
