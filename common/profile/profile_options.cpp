#include "common/profile/profile_options.h"

#include <string>

#include "common/program/program_state.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

double ReadNumberField(std::string_view text) {
  std::string field(text.substr(0, 80));
  return StrToDoubleC(field);
}

}  // namespace

ProfileOptions& GetProfileOptions() { return ProgramMember<ProfileOptions>(); }

ImportOptions& GetImportOptions() { return ProgramMember<ImportOptions>(); }

void StoreProfileOptions(ProfileOptions& options, bool erase, std::string_view toleranceText,
                         std::string_view filletText, bool singleElement) {
  options.eraseConstructionLines = erase ? 1 : 0;
  options.tolerance = ReadNumberField(toleranceText);
  options.filletRadius = ReadNumberField(filletText);
  options.singleElementProfile = singleElement ? 1 : 0;
}

ProfileOptionTexts ShowProfileOptions(const ProfileOptions& options) {
  return {FormatC("%g", options.tolerance), FormatC("%g", options.filletRadius)};
}

}  // namespace korv
