/*
 * Converts the user's settings between typed fields and the texts of the settings file.
 * ReadUserSettings loads the file once and fills every group, applying defaults and lower limits;
 * WriteUserSettings formats the storable keys into a KeyList for comparison and writing elsewhere.
 * The colour, recent-file and arrow helpers between them are shared by reading, writing and the
 * rest of the program, so that each format is defined in one place. A key added to one side needs
 * its counterpart on the other to survive a restart.
 */
#include "common/settings/user_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/model/tolerances.h"
#include "common/settings/settings_io.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"
#include "tables/nest_option_keys.h"
#include "tables/nest_option_value.h"

namespace korv {
namespace {

using namespace settings_io;

// 159 characters: the entry size counts a terminator.
constexpr size_t kRecentEntryChars = kRecentFileEntrySize - 1;

struct ColourKey {
  const char* name;
  const char* defaultText;
};
// Rows stand in the order of ColourIndex, because both the key names and UserSettings::Colours are
// reached by the same index. The default texts repeat the initial values in UserSettings:
// "127,191,191" is 0xBFBF7F there, with red in the low byte.
constexpr ColourKey kColours[kColourCount] = {
    {"Element", "127,191,191"}, {"Profile", "0,0,255"},  {"Component", "0,0,0"},   {"LowPowerComponent", "127,63,0"},
    {"Set", "0,0,255"},         {"SetExcluded", "0,127,0"}, {"ICM", "0,127,0"},     {"PostProc", "0,127,0"},
    {"Active", "255,0,0"},      {"TooClose", "0,0,255"}, {"DodgyComp", "0,255,255"}, {"Background", "255,255,255"},
    {"ActiveTooClose", "255,0,255"},
};

constexpr const char* kRecentDesignSection = "Recent Design File List";
constexpr const char* kRecentNestSection = "Recent Nesting File List";

// One "%d" of a scanf: blanks, an optional sign and digits.
bool ScanInt(std::string_view text, size_t& pos, long long& out) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
  size_t i = pos;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = i;
  long long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Held at the largest int after each digit, so even a very long row of digits cannot overflow
    // the long long.
    value = std::min<long long>(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
    ++i;
  }
  // Without a digit `out` keeps its old value and a sign is not consumed, though blanks before it
  // have been skipped.
  if (i == digits) return false;
  out = negative ? -value : value;
  pos = i;
  return true;
}

void ReadRecentList(RecentFileList& list, const char* section, const ProfileFile& file) {
  // Cleared first, so slots after the last entry found are empty and not left from an earlier
  // read.
  list = RecentFileList{};
  for (int n = 1; n <= kRecentFileCount; ++n) {
    std::string entry = Text(section, FormatC("File%1u", static_cast<unsigned>(n)), "", kRecentEntryChars, file);
    // The first empty entry ends the list: with File1 and File3 present but no File2, only File1
    // is kept. The list therefore has no gaps, which AddRecentFile and the writer rely on.
    if (entry.empty()) break;
    // AddRecentFile compares entries exactly and makes its own in lower case, so stored ones must
    // be in lower case too.
    LowerCaseText(entry);
    list[static_cast<size_t>(n) - 1] = entry;
  }
}

}  // namespace

// Reads "red,green,blue" up to the first part that does not fit; that part and those after it stay
// 0. "10,20" gives red 10, green 20, blue 0, and an empty text gives black.
COLORREF ParseColour(std::string_view text) {
  long long rgb[3] = {0, 0, 0};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      // The comma must follow the number directly; blanks are accepted only before a number.
      if (pos >= text.size() || text[pos] != ',') break;
      ++pos;
    }
    if (!ScanInt(text, pos, rgb[i])) break;
  }
  // Each part is limited to one byte before shifting, so it cannot spill into its neighbour:
  // "300,-5,12" becomes 255, 0, 12.
  auto clamp = [](long long v) { return static_cast<COLORREF>(std::clamp<long long>(v, 0, 255)); };
  return clamp(rgb[0]) | clamp(rgb[1]) << 8 | clamp(rgb[2]) << 16;
}

// Writes the parts in the order ParseColour reads them, low byte first, so a colour survives
// storing and reading unchanged.
std::string FormatColour(COLORREF colour) {
  return FormatC("%d,%d,%d", static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                 static_cast<int>((colour >> 16) & 0xFF));
}

// The index is not checked; it must lie between 0 and kColourCount - 1.
const char* ColourKeyName(int index) { return kColours[index].name; }

COLORREF DefaultColour(int index) { return ParseColour(kColours[index].defaultText); }

void LowerCaseText(std::string& text) { text = LowerAscii(text); }

// Builds the lower-case form kept in the recent lists: drive "C:", folder "Root" and name
// "Plate.dat" give "c:..\root..\plate.dat". SplitRecentFileEntry relies on the fixed positions of
// this form.
std::string FormatRecentFileEntry(std::string_view drive, std::string_view dir, std::string_view name) {
  std::string d(drive), folder(dir), file(name);
  LowerCaseText(d);
  LowerCaseText(folder);
  LowerCaseText(file);
  // Only the first character of the drive is taken, as the colon is part of the text added next.
  std::string entry = d.empty() ? std::string() : std::string(1, d[0]);
  entry += ":..\\" + folder + "..\\" + file;
  // Cut to the length ReadRecentList accepts, so an entry is the same after it has been stored and
  // read again.
  if (entry.size() > kRecentEntryChars) entry.resize(kRecentEntryChars);
  return entry;
}

// Puts the file at the front without ever listing it twice. With a, b, c, d in the list, adding c
// gives c, a, b, d, and adding e gives e, a, b, c.
void AddRecentFile(RecentFileList& list, std::string_view drive, std::string_view dir, std::string_view name) {
  const std::string entry = FormatRecentFileEntry(drive, dir, name);
  // The slot that leaves the list: the entry's old place, or the last one.
  size_t from = kRecentFileCount - 1;
  // Stops at the first empty slot, since nothing follows it. A new entry leaves `from` at the last
  // slot, whose content is dropped by the shift.
  for (size_t k = 0; k < list.size() && !list[k].empty(); ++k) {
    if (list[k] == entry) {
      from = k;
      break;
    }
  }
  // Runs from the back to the front, so each entry is copied before it is overwritten.
  for (size_t k = from; k > 0; --k) list[k] = list[k - 1];
  list[0] = entry;
}

// Takes an entry apart by position: the drive letter is at 0, the folder starts at 5 after ":..\",
// and the two dots and back-slash after the folder lead to the name. In "c:..\root..\plate.dat"
// the back-slash is found at 11, so the folder has 11 - 2 - 5 = 4 characters.
std::optional<RecentFileParts> SplitRecentFileEntry(std::string_view entry) {
  if (entry.size() < 6) return std::nullopt;
  size_t slash = entry.find('\\', 5);
  // Below 7 there is no room for the two dots after position 5, and the length computed for the
  // folder would wrap around. At exactly 7 the folder is empty.
  if (slash == std::string_view::npos || slash < 7) return std::nullopt;
  RecentFileParts parts;
  parts.drive = std::string(1, entry[0]) + ":";
  parts.dir = std::string(entry.substr(5, slash - 2 - 5));
  parts.name = std::string(entry.substr(slash + 1));
  return parts;
}

// The angle is the full opening between the barbs, so each barb lies half of it off the shaft;
// dividing by 360 halves it and converts to radians in one step. Size 10 and angle 90 give dx and
// dy of about 7.07.
DirectionArrowRecord MakeDirectionArrow(double size, double angleDegrees) {
  DirectionArrowRecord arrow;
  arrow.size = size;
  arrow.angleDegrees = angleDegrees;
  arrow.dx = size * std::cos(angleDegrees * PI / 360.0);
  arrow.dy = size * std::sin(angleDegrees * PI / 360.0);
  return arrow;
}

// Turns the settings into the texts and check marks of the options fields; ApplyUserOptionsFields
// is the way back.
UserOptionsFields GetUserOptionsFields(const UserSettings& user) {
  UserOptionsFields fields;
  fields.gravityField = FormatC("%g", user.GravityField);
  fields.delayForMove = FormatC("%d", user.DelayForMove);
  fields.boldPrinting = user.BoldPrinting != 0;
  fields.holdDragRestrict = user.Nest.HoldDragRestrict;
  return fields;
}

void ApplyUserOptionsFields(UserSettings& user, const UserOptionsFields& fields) {
  std::string gravity = fields.gravityField.substr(0, std::min<size_t>(fields.gravityField.size(), 80));
  // The same lower limit of 1 as when the file is read, so a typed 0.5 is kept as 1.
  user.GravityField = std::max(1.0, StrToDoubleC(gravity));
  // The field holds what the calculator made of the typed text, and that
  // writes a large count in exponent form ("1e+06"): take the number first,
  // then its whole part, so such a delay is not read as 1.
  const double delay = StrToDoubleC(fields.delayForMove);
  // Anything below 1, negative numbers included, means no delay; a fraction is dropped, so 2.9
  // gives 2, and a value too large for an int is held at its limit.
  user.DelayForMove = delay >= 1.0 ? TruncatedSaturated<int>(delay) : 0;
  user.BoldPrinting = fields.boldPrinting ? 1 : 0;
  user.Nest.HoldDragRestrict = fields.holdDragRestrict;
}

namespace {

// Assigns each group from the file. The defaults given here repeat those in UserSettings and must
// be changed together with them, because after a read these are the ones that count.
void ReadUserKeys(UserSettings& u, const ProfileFile& f) {
  u.CurrentDesignDrive = Text("Trelmace", "CurrentDesignDrive", "c:", 50, f);
  u.CurrentDesignDir = Text("Trelmace", "CurrentDesignDir", "root", 50, f);
  u.CurrentProdDrive = Text("Korvaline", "CurrentProdDrive", "c:", 50, f);
  u.CurrentProdDir = Text("Korvaline", "CurrentProdDir", "root", 50, f);
  u.CurrentDxfDir = Text("Trelmace", "CurrentDxfDir", "", 259, f);
  u.CurrentMacroDir = Text("Trelmace", "CurrentMacroDir", "", 259, f);
  ReadRecentList(u.RecentDesignFiles, kRecentDesignSection, f);
  ReadRecentList(u.RecentNestFiles, kRecentNestSection, f);

  // The limits guard against stored values as well as typed ones: GravityField is at least 1,
  // DelayForMove at least 0 and InitTextSize at least 1.
  u.GravityField = std::max(1.0, Real("Mouse", "GravityField", "5", f));
  u.DelayForMove = std::max(0, Integer("Mouse", "DelayForMove", 1, f));
  // Kept as the number found, but any non-zero value is stored back as "1".
  u.BoldPrinting = Integer("Printer", "BoldPrinting", 0, f);
  u.InitTextSize = std::max(1, Integer("Display", "InitTextSize", 12, f));
  u.FullDrag = Flag("Display", "FullDrag", "0", f);
  u.ComponentNameMark = Flag("Display", "ComponentNameMark", "0", f);

  auto& pp = u.PostProcess;
  pp.LastPP = Integer("PostProcess", "LastPP", 0, f);
  pp.ToPrinter = Integer("PostProcess", "ToPrinter", 0, f) != 0;
  pp.Analysis = Integer("PostProcess", "Analysis", 0, f) != 0;
  pp.ExportAnalysis = Integer("PostProcess", "ExportAnalysis", 0, f) != 0;
  pp.ToPsion = Integer("PostProcess", "ToPsion", 0, f) != 0;
  pp.Verify = Integer("PostProcess", "Verify", 0, f) != 0;
  std::string start = Text("PostProcess", "Start", "0", 255, f);
  LowerCaseText(start);
  // Only "left", in any case, selects the left side; the default "0" and every other text mean
  // right.
  pp.Start = start == "left" ? kChoiceLeft : kChoiceRight;

  auto& dp = u.DrillPostProcess;
  dp.LastPP = Integer("DrillPostProcess", "LastPP", 1, f);
  dp.Optimisation = Integer("DrillPostProcess", "Optimisation", 0, f);
  dp.ToPrinter = Integer("DrillPostProcess", "ToPrinter", 0, f) != 0;
  dp.PrintOutput = Integer("DrillPostProcess", "PrintOutput", 0, f) != 0;
  // A drilling tape is queued unless the user cleared the box: a new site
  // queues its first tape, as the nesting post does.
  dp.ToJobqueue = Integer("DrillPostProcess", "ToJobqueue", 1, f) != 0;
  dp.ToPsion = Integer("DrillPostProcess", "ToPsion", 0, f) != 0;

  auto& nest = u.Nest;
  nest.Clearance = std::max(0.0, Real("Nest", "Clearance", "10", f));
  // Takes the default from the option's own key record, the same source UserSettings uses for its
  // initial values, so the two cannot drift apart.
  auto nestOption = [&](const tables::NestOptionKey& key) {
    return tables::ReadNestOption(key, f.String(tables::kNestOptionSection, key.key, key.defaultValue));
  };
  nest.TracePlateOutline = nestOption(tables::kTracePlateOutlineKey) != 0;
  nest.PrePiercingEnabled = nestOption(tables::kPrePiercingEnabledKey) != 0;
  nest.PrePiercingThickness = nestOption(tables::kPrePiercingThicknessKey);
  nest.AllowKerfProg = nestOption(tables::kAllowKerfProgKey) != 0;
  nest.NestCheck = nestOption(tables::kNestCheckKey) != 0;
  nest.HoldDragRestrict = Flag("Nest", "HoldDragRestrict", "0", f);

  u.StandardMacros.RectDatum = Integer("StandardMacros", "RectDatum", 0, f) != 0;
  u.StandardMacros.SlotDatum = Integer("StandardMacros", "SlotDatum", 0, f) != 0;

  std::string vertical = Text("PlateAdjust", "Vertical", "top", 255, f);
  LowerCaseText(vertical);
  // Every text other than "top" gives the lower edge; the horizontal choice below likewise takes
  // any text but "right" as left.
  u.PlateAdjust.Vertical = vertical == "top" ? kChoiceTop : kChoiceLower;
  std::string horizontal = Text("PlateAdjust", "Horizontal", "right", 255, f);
  LowerCaseText(horizontal);
  u.PlateAdjust.Horizontal = horizontal == "right" ? kChoiceRight : kChoiceLeft;

  // These keys are only read; WriteUserSettings does not list them.
  auto& dim = u.Dimensions;
  dim.LeaderOffset = Real("Dimensions", "LeaderOffset", "10", f);
  dim.LeaderExtension = Real("Dimensions", "LeaderExtension", "10", f);
  dim.TextSize = Integer("Dimensions", "TextSize", 15, f);
  dim.ArrowSize = Real("Dimensions", "ArrowSize", "10", f);
  dim.ArrowAngle = Real("Dimensions", "ArrowAngle", "30", f);
  dim.NoDecPlaces = Integer("Dimensions", "NoDecPlaces", 1, f);

  u.Directions.ArrowSize = StrToDoubleC(Text("Directions", "ArrowSize", "10", 49, f));
  u.Directions.ArrowAngle = StrToDoubleC(Text("Directions", "ArrowAngle", "90", 49, f));
  // Derived from the two values above, so it must be computed after them and again whenever either
  // changes.
  u.DirectionArrow = MakeDirectionArrow(u.Directions.ArrowSize, u.Directions.ArrowAngle);

  u.AutoProfile.FilletRadius = Real("AutoProfile", "FilletRadius", "5", f);
  u.AutoProfile.Tolerance = Real("AutoProfile", "Tolerance", "0.5", f);
  u.AutoProfile.SingleElementProfile = Flag("AutoProfile", "SingleElementProfile", "0", f);

  for (int i = 0; i < kColourCount; ++i) {
    // Name, default and slot share one index, which ties the table's order to that of the colours
    // array.
    u.Colours[static_cast<size_t>(i)] = ParseColour(Text("Colours", kColours[i].name, kColours[i].defaultText, 255, f));
  }

  u.Toolbar.Harbisol = Flag("Toolbar", "Harbisol", "1", f);
  u.Toolbar.Vendrake = Flag("Toolbar", "Vendrake", "1", f);
  u.Toolbar.Tooltips = Flag("Toolbar", "Tooltips", "1", f);

  u.SDLOption.Accuracy = Real("SDLOption", "Accuracy", "0.1", f);
  u.SDLOption.SeparationGap = Real("SDLOption", "SeparationGap", "10.0", f);
  u.SDLOption.TextSize = Real("SDLOption", "TextSize", "80.0", f);
  u.SDLOption.Show3D = Flag("SDLOption", "Show3D", "0", f);
}

}  // namespace

void ReadUserSettings(UserSettings& u, const std::filesystem::path& file) { ReadUserKeys(u, ProfileFile(file)); }

}  // namespace korv

namespace korv::settings_io {

// Formats the user settings that are kept between runs. It is called both right after reading and
// at exit, and the two results are compared as text, so the same value must always give the same
// text.
void WriteUserSettings(const UserSettings& u, KeyList& w) {
  auto d = [](long v) { return FormatC("%ld", v); };
  // %g keeps six significant digits: 0.1234567 is written as 0.123457, and a change beyond the
  // sixth digit does not count as a change.
  auto g = [](double v) { return FormatC("%g", v); };
  auto onOff = [](bool v) { return std::string(v ? "1" : "0"); };
  w.Put("Trelmace", "CurrentDesignDrive", u.CurrentDesignDrive);
  w.Put("Trelmace", "CurrentDesignDir", u.CurrentDesignDir);
  w.Put("Korvaline", "CurrentProdDrive", u.CurrentProdDrive);
  w.Put("Korvaline", "CurrentProdDir", u.CurrentProdDir);
  w.Put("Trelmace", "CurrentDxfDir", u.CurrentDxfDir);
  w.Put("Trelmace", "CurrentMacroDir", u.CurrentMacroDir);
  // Pointers, so that the pairs refer to the lists instead of copying them.
  for (auto [list, section] : {std::pair{&u.RecentDesignFiles, kRecentDesignSection},
                               std::pair{&u.RecentNestFiles, kRecentNestSection}}) {
    // Writes up to the first empty slot, the same point at which ReadRecentList stops.
    for (int n = 1; n <= kRecentFileCount && !(*list)[static_cast<size_t>(n) - 1].empty(); ++n) {
      w.Put(section, FormatC("File%1u", static_cast<unsigned>(n)), (*list)[static_cast<size_t>(n) - 1]);
    }
  }
  w.Put("Mouse", "GravityField", g(u.GravityField));
  w.Put("Mouse", "DelayForMove", d(u.DelayForMove));
  w.Put("Printer", "BoldPrinting", onOff(u.BoldPrinting != 0));
  w.Put("Display", "InitTextSize", d(u.InitTextSize));
  // A bool passed to `d` becomes 1 or 0, so these keys have the same form as those written with
  // onOff.
  w.Put("Display", "FullDrag", d(u.FullDrag));
  w.Put("Display", "ComponentNameMark", d(u.ComponentNameMark));

  const auto& pp = u.PostProcess;
  w.Put("PostProcess", "LastPP", d(pp.LastPP));
  w.Put("PostProcess", "ToPrinter", d(pp.ToPrinter));
  w.Put("PostProcess", "Analysis", d(pp.Analysis));
  w.Put("PostProcess", "ExportAnalysis", d(pp.ExportAnalysis));
  w.Put("PostProcess", "ToPsion", d(pp.ToPsion));
  w.Put("PostProcess", "Verify", d(pp.Verify));
  // Capitalised here, but lowered on reading before it is compared with "left".
  w.Put("PostProcess", "Start", pp.Start == kChoiceLeft ? "Left" : "Right");

  const auto& dp = u.DrillPostProcess;
  w.Put("DrillPostProcess", "LastPP", d(dp.LastPP));
  w.Put("DrillPostProcess", "Optimisation", d(dp.Optimisation));
  w.Put("DrillPostProcess", "ToPrinter", d(dp.ToPrinter));
  w.Put("DrillPostProcess", "PrintOutput", d(dp.PrintOutput));
  w.Put("DrillPostProcess", "ToJobqueue", d(dp.ToJobqueue));
  w.Put("DrillPostProcess", "ToPsion", d(dp.ToPsion));

  w.Put("Nest", "Clearance", g(u.Nest.Clearance));
  // Of the options reached through tables only these two are stored back; the plate outline and
  // the two pre-piercing options are read but not written from here.
  w.Put(tables::kNestOptionSection, tables::kAllowKerfProgKey.key, onOff(u.Nest.AllowKerfProg));
  w.Put(tables::kNestOptionSection, tables::kNestCheckKey.key, onOff(u.Nest.NestCheck));
  w.Put("Nest", "HoldDragRestrict", onOff(u.Nest.HoldDragRestrict));

  w.Put("StandardMacros", "RectDatum", d(u.StandardMacros.RectDatum));
  w.Put("StandardMacros", "SlotDatum", d(u.StandardMacros.SlotDatum));
  w.Put("PlateAdjust", "Vertical", u.PlateAdjust.Vertical == kChoiceTop ? "top" : "left");
  w.Put("PlateAdjust", "Horizontal", u.PlateAdjust.Horizontal == kChoiceRight ? "right" : "left");

  // Size and angle are enough: the barb offsets in DirectionArrow are worked out again at the next
  // read.
  w.Put("Directions", "ArrowSize", g(u.Directions.ArrowSize));
  w.Put("Directions", "ArrowAngle", g(u.Directions.ArrowAngle));
  w.Put("AutoProfile", "FilletRadius", g(u.AutoProfile.FilletRadius));
  w.Put("AutoProfile", "Tolerance", g(u.AutoProfile.Tolerance));
  w.Put("AutoProfile", "SingleElementProfile", onOff(u.AutoProfile.SingleElementProfile));

  // Goes by the same table as the reader, so a colour added there is stored and read without
  // further changes here.
  for (int i = 0; i < kColourCount; ++i) w.Put("Colours", kColours[i].name, FormatColour(u.Colours[static_cast<size_t>(i)]));

  w.Put("Toolbar", "Harbisol", onOff(u.Toolbar.Harbisol));
  w.Put("Toolbar", "Vendrake", onOff(u.Toolbar.Vendrake));
  w.Put("Toolbar", "Tooltips", onOff(u.Toolbar.Tooltips));

  w.Put("SDLOption", "Accuracy", g(u.SDLOption.Accuracy));
  w.Put("SDLOption", "SeparationGap", g(u.SDLOption.SeparationGap));
  w.Put("SDLOption", "TextSize", g(u.SDLOption.TextSize));
  w.Put("SDLOption", "Show3D", onOff(u.SDLOption.Show3D));
}

}  // namespace korv
