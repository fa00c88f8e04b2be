// Tool order and tool stations: the job's tools are put in a fixed order and
// numbered, then each is given the station of the machine that holds it,
// from the station table of the machine's settings section.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "design/drill/drill_job.h"

namespace korv {

// One parsed ToolStation<k> entry.
struct ToolStationEntry {
  int station = 0;
  int sequence = 0;  // 0: matched by tool; +k / -k: k-th tool from the first / last
  int kind = 0;      // 0 own tool only; 1 one free tool; 2 any number of free tools
  int toolType = 0;
  double size1 = 0, size2 = 0, angle = 0, corner = 0;
  int uses = 0;
  int matched = 0;
  // Every field zero: the default of a missing entry, an empty station.
  bool empty = false;
};

inline constexpr int kMaxToolStations = 100;

// Parses "%d,%d,%d,%d,%lf,%lf,%lf,%lf" in the C locale; missing fields are 0.
ToolStationEntry ParseToolStation(std::string_view text);
// `ToolStations` and up to 100 `ToolStation<k>` of the section; an empty
// table when the count is below 1.
std::vector<ToolStationEntry> ReadToolStations(const std::filesystem::path& file, std::string_view section);

// Whether the table holds a station a tool can be given (an entry of all
// zeros, a missing one, holds nothing).
bool HasToolStation(const std::vector<ToolStationEntry>& stations);
// The message of a machine without a usable station: its number, and the
// keys to set with their form, in the machine's section of the file.
std::string NoToolStationsText(int ppNumber, const std::filesystem::path& configurationFile);

// Why tools found no station: the count, then the tools by type and size
// and the two ways on.
inline constexpr const char* kToolsNotPlacedFormat =
    "Tool optimisation has failed because %d out of the %d tools required could not be placed.";
inline constexpr const char* kNoStationTakes = "No tool station takes ";
inline constexpr const char* kOneToolWayOn =
    "Give it a tool station in the drilling machine's settings, or leave its hole set out of the component.";
inline constexpr const char* kToolsWayOn =
    "Give them tool stations in the drilling machine's settings, or leave their hole sets out of the component.";

// Orders and numbers the tools; 0 with the job's message when the job has
// not exactly one clamping region.
int OrderTools(DrillJob& job);

// Gives every tool its station. `typeCode` 2 (the Fagor driver) lets a Mark
// tool share the station of the tool after it. 0 with the job's message set
// when a tool finds no station or when no usable station is configured (in
// section DrillPP<ppNumber> of `configurationFile`, which it names).
int AssignToolStations(DrillJob& job, std::vector<ToolStationEntry> stations, int typeCode, int ppNumber,
                       const std::filesystem::path& configurationFile);

}  // namespace korv
