/*
 * Looks up the texts of process.dat by section and key for both program families, and leaves
 * cutting, parsing and range checks to the callers. The list in section Processes gives the names,
 * each name is a section, and names and rows are numbered from 1, so a caller counts up until a
 * text comes back empty. The key builders serve reading and writing alike, which keeps written
 * numbering in step with the lookups.
 */
#include "tables/process_section.h"

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace korv::tables {

ProcessKeyTexts ReadProcessKeyTexts(const std::filesystem::path& file, std::string_view process,
                                    const ProcessKeyDefaults& defaults) {
  auto text = [&](std::string_view key, std::string_view def) {
    return GetPrivateProfileString(process, key, def, file);
  };
  ProcessKeyTexts t;
  t.Rapid = text("Rapid", defaults.Rapid);
  t.LineMarkRate = text("LineMarkRate", defaults.LineMarkRate);
  t.Leadin = text("Leadin", defaults.Leadin);
  t.Angle = text("Angle", defaults.Angle);
  t.Leadout = text("Leadout", defaults.Leadout);
  t.Leadoutangle = text("Leadoutangle", defaults.Leadoutangle);
  t.LeadoutPercent = text("LeadoutPercent", defaults.LeadoutPercent);
  t.LeadoutOverrun = text("LeadoutOverrun", defaults.LeadoutOverrun);
  t.MajorDir = text("MajorDir", defaults.MajorDir);
  t.MinorDir = text("MinorDir", defaults.MinorDir);
  t.MinorOpenKerf = text("MinorOpenKerf", defaults.MinorOpenKerf);
  t.Extension = text("Extension", defaults.Extension);
  t.Leadoutextension = text("Leadoutextension", defaults.Leadoutextension);
  t.AddKerf = text("AddKerf", defaults.AddKerf);
  return t;
}

std::string ProcessListKey(size_t n) { return "Process" + std::to_string(n); }
std::string ThicknessKey(size_t k) { return "Thickness" + std::to_string(k); }

std::string ReadListedProcessName(const std::filesystem::path& file, size_t n) {
  return GetPrivateProfileString("Processes", ProcessListKey(n), "", file);
}

std::string ReadThicknessRow(const std::filesystem::path& file, std::string_view process, size_t k) {
  return GetPrivateProfileString(process, ThicknessKey(k), "", file);
}

// Takes the file as already loaded, so WritePlateLeadValues searches the rows in the same state
// its update applies to, not in a second read from disk.
std::string ReadThicknessRow(const ProfileFile& file, std::string_view process, size_t k) {
  return file.String(process, ThicknessKey(k), "");
}

}  // namespace korv::tables
