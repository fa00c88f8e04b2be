#pragma once
// User settings helpers: colour texts, recent-file lists, the direction
// arrow, the values the "User Options" dialog edits, and the reading and
// writing of the whole group.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings/settings.h"

namespace korv {

struct DesignDatabase;

// "%d,%d,%d" of red, green and blue; a missing component counts 0, each is
// held within 0 to 255.
COLORREF ParseColour(std::string_view text);
std::string FormatColour(COLORREF colour);
// Default colours in the order of ColourIndex, and their key names.
const char* ColourKeyName(int index);
COLORREF DefaultColour(int index);

// Turns "A" to "Z" into "a" to "z" and leaves every other byte.
void LowerCaseText(std::string& text);

// "%c:..\%s..\%s" of the drive's first character, the directory and the
// name, all lower-cased (c:..\root..\part1.des).
std::string FormatRecentFileEntry(std::string_view drive, std::string_view dir, std::string_view name);
// Puts the file first: an entry already in the list moves to the front, a
// new one pushes the oldest out of a full list.
void AddRecentFile(RecentFileList& list, std::string_view drive, std::string_view dir, std::string_view name);

struct RecentFileParts {
  std::string drive;  // "c:"
  std::string dir;
  std::string name;
};
// The reverse of FormatRecentFileEntry; none for an entry not of that form.
std::optional<RecentFileParts> SplitRecentFileEntry(std::string_view entry);

// Size, angle and the half-angle offsets of the barbs.
DirectionArrowRecord MakeDirectionArrow(double size, double angleDegrees);

// The texts and checks of the "User Options" dialog.
struct UserOptionsFields {
  std::string gravityField;  // "%g", pixels
  std::string delayForMove;  // "%d", milliseconds
  bool boldPrinting = false;
  bool holdDragRestrict = false;
};
UserOptionsFields GetUserOptionsFields(const UserSettings& user);
// OK of the dialog: the gravity field below 1.0 becomes 1.0, a negative
// delay 0; the values take effect at once and are stored at exit.
void ApplyUserOptionsFields(UserSettings& user, const UserOptionsFields& fields);

// Fills the dimension style of a design being reset from the configured
// [Dimensions] defaults (text height 0).
void ApplyConfiguredDefaults(DesignDatabase& design);

// Reads every user setting from `file` (a host path); a missing key gives
// its default, and numbers below their least sensible value are raised to it.
void ReadUserSettings(UserSettings& user, const std::filesystem::path& file);

}  // namespace korv
