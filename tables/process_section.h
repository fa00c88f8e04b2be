#pragma once
// The keys of a process section of process.dat, named once for every program
// that reads them: each key read as its text, with the defaults of the
// program family that reads it (tables/table_defaults.h).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korv {
class ProfileFile;
}

namespace korv::tables {

// One field per key of a process section, spelled as the system manager
// writes them; the profile functions match key names without regard to case.
template <typename Text>
struct ProcessKeys {
  Text Rapid;
  Text LineMarkRate;
  Text Leadin;
  Text Angle;
  Text Leadout;
  Text Leadoutangle;
  Text LeadoutPercent;
  Text LeadoutOverrun;
  Text MajorDir;
  Text MinorDir;
  Text MinorOpenKerf;
  Text Extension;
  Text Leadoutextension;
  Text AddKerf;
};

using ProcessKeyTexts = ProcessKeys<std::string>;
// What each key reads as when the section or the key is missing.
using ProcessKeyDefaults = ProcessKeys<std::string_view>;

// Every key of section `process`, each its default when missing.
ProcessKeyTexts ReadProcessKeyTexts(const std::filesystem::path& file, std::string_view process,
                                    const ProcessKeyDefaults& defaults);

// The name listed as Process<n> in section Processes (n from 1); empty when
// missing. The CAD programs look sections up by name and do not read it.
std::string ReadListedProcessName(const std::filesystem::path& file, size_t n);

// The text of row Thickness<k> of a process (k from 1, the rows without
// gaps); empty when missing.
std::string ReadThicknessRow(const std::filesystem::path& file, std::string_view process, size_t k);
std::string ReadThicknessRow(const ProfileFile& file, std::string_view process, size_t k);
std::string ThicknessKey(size_t k);
std::string ProcessListKey(size_t n);

}  // namespace korv::tables
