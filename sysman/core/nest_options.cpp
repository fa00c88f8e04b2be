/*
 * Reads and saves a user's five nesting options, and settles what happens when another program
 * saved them in between. NestOptionsIn turns a profile file into values and KeysOf turns values
 * into the texts to be written. SaveNestOptions compares three such sets of texts: what the editor
 * read, what it has now and what the file holds at the moment of saving.
 */
#include "sysman/core/nest_options.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "tables/table_text.h"
#include "platform/fs/data_tree_path.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"
#include "sysman/core/sysman_settings.h"

namespace korv {
namespace {

// Takes a file already read, so that the plain read and the check inside SaveNestOptions interpret
// the keys in the same way.
NestOptions NestOptionsIn(const ProfileFile& file) {
  auto read = [&](const tables::NestOptionKey& key) {
    return tables::ReadNestOption(
        key, ReadProfileBuffer(tables::kNestOptionSection, key.key, key.defaultValue, file, 255));
  };
  NestOptions o;
  o.AllowKerfProg = static_cast<int>(read(tables::kAllowKerfProgKey));
  o.NestCheck = static_cast<int>(read(tables::kNestCheckKey));
  o.TracePlateOutline = static_cast<int>(read(tables::kTracePlateOutlineKey));
  o.PrePiercingEnabled = static_cast<int>(read(tables::kPrePiercingEnabledKey));
  o.PrePiercingThickness = static_cast<float>(read(tables::kPrePiercingThicknessKey));
  return o;
}

using WrittenKeys = std::array<std::pair<tables::NestOptionKey, std::string>, 5>;

// The keys with their values as written.
WrittenKeys KeysOf(const NestOptions& o) {
  // SaveNestOptions compares these sets by index, so the order must be the same for every call.
  // Any flag other than 0 becomes "1", so 1 and 2 count as the same value.
  return {{
      {tables::kAllowKerfProgKey, o.AllowKerfProg ? "1" : "0"},
      {tables::kNestCheckKey, o.NestCheck ? "1" : "0"},
      {tables::kTracePlateOutlineKey, o.TracePlateOutline ? "1" : "0"},
      {tables::kPrePiercingEnabledKey, o.PrePiercingEnabled ? "1" : "0"},
      {tables::kPrePiercingThicknessKey, tables::ShortDecimal(o.PrePiercingThickness)},
  }};
}

ProfileKeyValue NestKey(const tables::NestOptionKey& key, const std::string& value) {
  return {std::string(tables::kNestOptionSection), std::string(key.key), value};
}

std::optional<std::filesystem::path> SettingsFile(const std::string& userFolder, std::string* error) {
  const std::string winFile = UserSettingsPath(userFolder);
  std::filesystem::path file = HostPath(winFile);
  if (file.empty()) {
    if (error) *error = "the path " + winFile + " is not valid";
    return std::nullopt;
  }
  return file;
}

}  // namespace

NestOptions ReadNestOptions(const std::string& userFolder) {
  return NestOptionsIn(ProfileFile(HostPath(UserSettingsPath(userFolder))));
}

bool WriteNestOptions(const std::string& userFolder, const NestOptions& o, std::string* error) {
  const std::optional<std::filesystem::path> file = SettingsFile(userFolder, error);
  if (!file) return false;
  return UpdatePrivateProfile(
      *file,
      [&o](const ProfileFile&) {
        std::vector<ProfileKeyValue> writes;
        // Writes every key, whatever the file holds; the variant that respects other programs'
        // changes is SaveNestOptions.
        for (const auto& [key, value] : KeysOf(o)) writes.push_back(NestKey(key, value));
        return writes;
      },
      error);
}

NestOptionsSave SaveNestOptions(const std::string& userFolder, const NestOptions& base, const NestOptions& mine,
                                bool overwrite, std::string* error) {
  const std::optional<std::filesystem::path> file = SettingsFile(userFolder, error);
  if (!file) return NestOptionsSave::Failed;
  // Comparing the written texts instead of the numbers means that only a difference that would
  // show in the file counts as a change.
  const WrittenKeys before = KeysOf(base), after = KeysOf(mine);
  bool changedMeanwhile = false;
  // What another program saved is read under the same lock the keys are
  // written under, so a save at the same moment is seen whole or not begun.
  const bool written = UpdatePrivateProfile(
      *file,
      [&](const ProfileFile& current) {
        // The current file goes through the same reading and writing rules, so a missing key
        // counts as its default and not as a change.
        const WrittenKeys now = KeysOf(NestOptionsIn(current));
        std::vector<ProfileKeyValue> writes;
        for (std::size_t k = 0; k < after.size(); ++k) {
          const bool mineChanged = after[k].second != before[k].second;
          const bool theirsChanged = now[k].second != before[k].second;
          // Flags have only two texts, so two changes from the same base always agree; only the
          // thickness can conflict. With base 1, mine 2 and theirs 3 the save stops; with theirs 2
          // it goes on. `overwrite` lifts only this stop: a key left alone here still keeps the
          // other program's value.
          if (!overwrite && mineChanged && theirsChanged && now[k].second != after[k].second) {
            changedMeanwhile = true;
            // The empty list also drops the keys collected so far, so a conflict writes none of
            // them.
            return std::vector<ProfileKeyValue>{};
          }
          // An option left alone here that another program changed keeps
          // its new value; every other one is written as this editor has it.
          if (!mineChanged && theirsChanged) continue;
          writes.push_back(NestKey(after[k].first, after[k].second));
        }
        return writes;
      },
      error);
  // Tested first: when the update itself failed, the outcome is Failed whatever the comparison
  // found.
  if (!written) return NestOptionsSave::Failed;
  return changedMeanwhile ? NestOptionsSave::ChangedMeanwhile : NestOptionsSave::Written;
}

}  // namespace korv
