/*
 * Checks the text forms of user settings and how they reach the settings and a new design. The
 * tests feed strings as a settings file or dialog field would hold them, including malformed and
 * out-of-range ones, and compare the parsed or formatted result. The last one works through the
 * shared program configuration, so it has to put the defaults back when done.
 */
#include "common/settings/user_settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/model/design_database.h"

namespace korv {
namespace {

TEST(UserSettingsText, ColoursParseAndFormat) {
  struct Case {
    const char* text;
    COLORREF colour;
  };
  // A COLORREF holds red in its lowest byte, so "127,191,191" (7F, BF, BF) reads as 0xBFBF7F.
  // Parts are held to 0..255 and missing ones are 0: "300,-4" gives red 255, green 0, blue 0. Only
  // a comma separates, so "1;2;3" yields just the red 1.
  const Case cases[] = {
      {"127,191,191", 0xBFBF7F}, {"300,-4", 0x0000FF}, {"", 0}, {"0,0,255", 0xFF0000},
      {" 1, 2, 3", 0x030201},    {"1;2;3", 0x000001},  {"abc", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColour(c.text), c.colour) << c.text;
  EXPECT_EQ(FormatColour(0xFF00FF), "255,0,255");
  EXPECT_EQ(FormatColour(ParseColour("127,63,0")), "127,63,0");
}

TEST(UserSettingsText, RecentFileEntries) {
  // An entry is lower-cased, with "..\" after the drive and after the folder; splitting relies on
  // both marks, so a drive alone gives no parts.
  EXPECT_EQ(FormatRecentFileEntry("C:", "ROOT", "Part1.DES"), "c:..\\root..\\part1.des");
  auto parts = SplitRecentFileEntry("c:..\\root..\\part1.des");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->drive, "c:");
  EXPECT_EQ(parts->dir, "root");
  EXPECT_EQ(parts->name, "part1.des");
  EXPECT_FALSE(SplitRecentFileEntry("c:..\\"));
  EXPECT_FALSE(SplitRecentFileEntry(""));

  RecentFileList list;
  for (const char* name : {"a.des", "b.des", "c.des", "d.des"}) AddRecentFile(list, "c:", "root", name);
  EXPECT_EQ(list, (RecentFileList{"c:..\\root..\\d.des", "c:..\\root..\\c.des", "c:..\\root..\\b.des",
                                  "c:..\\root..\\a.des"}));
  AddRecentFile(list, "C:", "Root", "B.DES");  // third moves to the front
  EXPECT_EQ(list, (RecentFileList{"c:..\\root..\\b.des", "c:..\\root..\\d.des", "c:..\\root..\\c.des",
                                  "c:..\\root..\\a.des"}));
  AddRecentFile(list, "c:", "root", "e.des");  // a fifth drops the oldest
  EXPECT_EQ(list, (RecentFileList{"c:..\\root..\\e.des", "c:..\\root..\\b.des", "c:..\\root..\\d.des",
                                  "c:..\\root..\\c.des"}));
  // Adding the same file again leaves one entry, and unused places stay empty strings.
  RecentFileList two;
  AddRecentFile(two, "c:", "root", "a.des");
  AddRecentFile(two, "c:", "root", "a.des");
  EXPECT_EQ(two, (RecentFileList{"c:..\\root..\\a.des", "", "", ""}));

  // Only A to Z change; the byte 0xC4, outside ASCII, must come through untouched.
  std::string text = "AbC-\xc4Z";
  LowerCaseText(text);
  EXPECT_EQ(text, "abc-\xc4z");
}

TEST(UserSettingsText, DirectionArrowAndUserOptions) {
  DirectionArrowRecord arrow = MakeDirectionArrow(10, 90);
  // The offsets use half the given angle: 90 degrees becomes 45, or pi/4.
  EXPECT_NEAR(arrow.dx, 10 * std::cos(3.141592654 / 4), 1e-12);
  EXPECT_NEAR(arrow.dy, 10 * std::sin(3.141592654 / 4), 1e-12);

  UserSettings user;
  UserOptionsFields fields = GetUserOptionsFields(user);
  EXPECT_EQ(fields.gravityField, "5");
  EXPECT_EQ(fields.delayForMove, "1");
  struct Case {
    const char* gravity;
    const char* delay;
    double expectedGravity;
    int expectedDelay;
  };
  // Gravity is at least 1 and the delay at least 0, which is also what unreadable text gives. A
  // fractional delay is cut, 2.9 to 2, and one too large for an int stops at 2147483647.
  const Case cases[] = {{"0.2", "-5", 1.0, 0}, {"1", "0", 1.0, 0}, {"7.5", "300", 7.5, 300}, {"x", "y", 1.0, 0},
                        // The calculating field writes large counts in exponent form.
                        {"2", "1e+06", 2.0, 1000000}, {"2", "2.9", 2.0, 2}, {"2", "1e+12", 2.0, 2147483647}};
  for (const Case& c : cases) {
    fields.gravityField = c.gravity;
    fields.delayForMove = c.delay;
    fields.boldPrinting = true;
    fields.holdDragRestrict = true;
    ApplyUserOptionsFields(user, fields);
    EXPECT_EQ(user.GravityField, c.expectedGravity) << c.gravity;
    EXPECT_EQ(user.DelayForMove, c.expectedDelay) << c.delay;
    EXPECT_EQ(user.BoldPrinting, 1);
    EXPECT_TRUE(user.Nest.HoldDragRestrict);
  }
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST(UserSettingsText, NewDesignsTakeTheConfiguredDimensionStyle) {
  auto& dimensions = ProgramConfiguration().user.Dimensions;
  dimensions.LeaderOffset = 8;
  dimensions.LeaderExtension = 4;
  dimensions.ArrowSize = 6;
  dimensions.ArrowAngle = 25;
  dimensions.NoDecPlaces = 2;
  dimensions.TextSize = 20;
  DesignDatabase design;
  // Starts nonzero so that the 0 expected below proves the text size is overwritten, and not with
  // the configured 20.
  design.dimensionStyle.textSize = 9;
  ApplyConfiguredDefaults(design);
  EXPECT_EQ(design.dimensionStyle.textSize, 0);
  EXPECT_EQ(design.dimensionStyle.leaderOffset, 8);
  EXPECT_EQ(design.dimensionStyle.leaderExtension, 4);
  EXPECT_EQ(design.dimensionStyle.arrowSize, 6);
  EXPECT_EQ(design.dimensionStyle.arrowAngle, 25);
  EXPECT_EQ(design.dimensionStyle.decimalPlaces, 2);
  // Later tests in this process share this configuration.
  ProgramConfiguration() = Configuration{};
}

}  // namespace
}  // namespace korv
