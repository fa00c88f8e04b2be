#pragma once
// A process's values for one plate thickness, as the CAD programs load them
// into a component's options, and the lead values a component stores back.
// The CAD programs read process.dat by the C library's rules: numbers as
// strtod and atoi take them, a lead type found anywhere in its text, each
// key's text cut to 79 characters, a thickness row scanned as
// "%lfmm, %lf, %lf, %lf, %lf", and a plate between two rows interpolated.
#include <filesystem>
#include <string>
#include <string_view>

namespace korv::tables {

enum class LeadInKind { Line, Arc, A180 };
enum class LeadOutKind { None, Line, Arc, A180 };

// The keys of a process section, read with the CAD programs' defaults and
// rules. Angles in degrees, rates in mm/min.
struct PlateProcessKeys {
  double Rapid = 10;         // 0 reads as 10
  double LineMarkRate = 10;  // 0 reads as 10
  LeadInKind Leadin = LeadInKind::Line;
  double Angle = 0;
  long Extension = 1;
  LeadOutKind Leadout = LeadOutKind::None;
  double Leadoutangle = 0;
  long Leadoutextension = 0;
  double LeadoutPercent = 0;  // not positive reads as 0
  double LeadoutOverrun = 0;
  long MajorDir = 1;
  long MinorDir = 1;
  long MinorOpenKerf = 1;  // outside -1 to 1 reads as 1
  int AddKerf = 0;         // 1 when the whole number is not 0
};

// The four values of a thickness row.
struct ThicknessValues {
  double PierceTime = 0;
  double FeedRate = 0;
  double LeadinLength = 0;
  double NozzleSize = 0;
};

enum class ThicknessMatch { Matched, BelowMinimum, AboveMaximum };

struct PlateProcess {
  PlateProcessKeys keys;
  ThicknessMatch match = ThicknessMatch::AboveMaximum;
  // The row's values (exact or interpolated) when matched; 1 in each when not.
  ThicknessValues row;
  // Below the minimum: the first row's thickness; above the maximum: the
  // last row's (0 without rows).
  double definedThickness = 0;
};

// Process `process` (its section, looked up by name) for a plate of
// `thickness` mm. The rows are walked in file order, expected in rising
// thickness: before the first, the previous row is taken as 9999 mm with
// all values 0.
PlateProcess ReadPlateProcess(const std::filesystem::path& file, std::string_view process, double thickness);

// Stores the lead values of `keys` (lead types, angles, extensions, overrun,
// directions, kerf side and AddKerf; not the rates nor the lead-out percent)
// in section `process`, and `leadinLength` in the row of exactly
// `thickness` when there is one, in one read-modify-write under the file's
// lock. False with *error when they could not be written; then none is.
bool WritePlateLeadValues(const std::filesystem::path& file, std::string_view process, double thickness,
                          const PlateProcessKeys& keys, double leadinLength, std::string* error = nullptr);

}  // namespace korv::tables
