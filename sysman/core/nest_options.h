#pragma once
// The five nesting options of a user, in section Nest of the user's
// nestuser.ini, which the nesting program reads.
#include <string>

namespace korv {

struct NestOptions {
  int AllowKerfProg = 0;
  int NestCheck = 0;
  int TracePlateOutline = 0;
  int PrePiercingEnabled = 0;
  float PrePiercingThickness = 50;
};

// Reads the keys of the settings file in `userFolder` (UserSettingsPath of
// a Windows-style path):
// a flag is on when its number is not 0; a negative thickness reads as 0.
NestOptions ReadNestOptions(const std::string& userFolder);
// Writes all five keys, the flags as "1" or "0"; false with *error when a
// key could not be written.
bool WriteNestOptions(const std::string& userFolder, const NestOptions& options, std::string* error);

}  // namespace korv
