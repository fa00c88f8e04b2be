#pragma once
// The five nesting options of a user, in section Nest of the user's
// nestuser.ini, which the nesting program reads.
#include <string>

#include "tables/nest_option_keys.h"
#include "tables/nest_option_value.h"

namespace korv {

// Each starts from what its missing key reads as.
struct NestOptions {
  int AllowKerfProg = static_cast<int>(tables::NestOptionDefault(tables::kAllowKerfProgKey));
  int NestCheck = static_cast<int>(tables::NestOptionDefault(tables::kNestCheckKey));
  int TracePlateOutline = static_cast<int>(tables::NestOptionDefault(tables::kTracePlateOutlineKey));
  int PrePiercingEnabled = static_cast<int>(tables::NestOptionDefault(tables::kPrePiercingEnabledKey));
  float PrePiercingThickness = static_cast<float>(tables::NestOptionDefault(tables::kPrePiercingThicknessKey));
};

// Reads the keys of the settings file in `userFolder` (UserSettingsPath of
// a Windows-style path) as the nesting program reads them
// (tables::ReadNestOption): a flag is 1 or 0, a negative thickness 0.
NestOptions ReadNestOptions(const std::string& userFolder);
// Writes all five keys, the flags as "1" or "0", in one read-modify-write
// under the file's lock; false with *error when they could not be written.
bool WriteNestOptions(const std::string& userFolder, const NestOptions& options, std::string* error);

enum class NestOptionsSave { Written, ChangedMeanwhile, Failed };

// Writes the five keys as `mine` has them, except a key this editor left as
// it read it (`base`) that another program changed meanwhile: that one
// keeps its new value. When another program changed a key this editor
// changed too, to something else, nothing is written and ChangedMeanwhile
// returned, unless `overwrite`. The file is read and written in one
// read-modify-write under its lock, so another program saving at the same
// moment is not written over.
NestOptionsSave SaveNestOptions(const std::string& userFolder, const NestOptions& base, const NestOptions& mine,
                                bool overwrite, std::string* error);

}  // namespace korv
