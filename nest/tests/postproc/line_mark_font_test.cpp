#include "nest/postproc/line_mark_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "common/settings/settings.h"
#include "common/tests/settings/test_install.h"
#include "nest/tests/postproc/line_mark_font_fixture.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using testing::FontBytes;

TEST(LineMarkFontTest, ReadsGlyphsStrokesAndAdvances) {
  LineMarkFont font;
  ParseLineMarkFont(testing::SmallFontBytes(), font);
  ASSERT_TRUE(font.loaded);
  EXPECT_FLOAT_EQ(font.Descent(), 2);
  EXPECT_FLOAT_EQ(font.CellHeight(), 12);

  const LineMarkGlyph& a = font.glyphs['A'];
  ASSERT_EQ(a.strokes.size(), 4u);
  EXPECT_EQ(a.strokes[2].type, kStrokeMove);
  EXPECT_EQ(a.strokes[0].c, 7) << "the small integers travel with the stroke";
  EXPECT_DOUBLE_EQ(a.advance, 7.0) << "raised by the end x of the second line";
  EXPECT_DOUBLE_EQ(font.glyphs['B'].advance, 6.0) << "centre x plus radius plus one";
  EXPECT_DOUBLE_EQ(font.glyphs['B'].strokes[0].Start().x, 5.0) << "a circle starts on its right";
  EXPECT_TRUE(font.glyphs['C'].strokes.empty());
  EXPECT_DOUBLE_EQ(font.glyphs['C'].advance, 2.0);
  EXPECT_DOUBLE_EQ(font.glyphs['D'].advance, 0.0) << "no entry in the file";
}

TEST(LineMarkFontTest, OddRecordsAndEndings) {
  struct Case {
    const char* name;
    FontBytes bytes;
    std::size_t strokesOfA;
    std::size_t strokesOf0;
  };
  Case cases[] = {
      {"strokes before any glyph start belong to glyph 0", FontBytes().Line(0, 0, 1, 1).Glyph('A').Line(0, 0, 1, 1), 1,
       1},
      {"a code beyond 255 is passed over with its strokes",
       FontBytes().Glyph('A').Line(0, 0, 1, 1).Glyph(300).Line(0, 0, 9, 9).Line(1, 1, 2, 2), 1, 0},
      {"a negative code too", FontBytes().Glyph(-4).Line(0, 0, 9, 9).Glyph('A').Line(0, 0, 1, 1), 1, 0},
      {"the end record stops reading", FontBytes().Glyph('A').Line(0, 0, 1, 1).End().Line(0, 0, 1, 1), 1, 0},
      {"a header of another version stops reading",
       FontBytes().Glyph('A').Line(0, 0, 1, 1).Record(128, 2).Line(0, 0, 1, 1), 1, 0},
      {"unknown record types are skipped", FontBytes().Glyph('A').Record(9, 0).Line(0, 0, 1, 1), 1, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineMarkFont font;
    // A torn last record is ignored.
    ParseLineMarkFont(c.bytes.bytes() + std::string(10, '\x01'), font);
    EXPECT_TRUE(font.loaded);
    EXPECT_EQ(font.glyphs['A'].strokes.size(), c.strokesOfA);
    EXPECT_EQ(font.glyphs[0].strokes.size(), c.strokesOf0);
  }
}

TEST(LineMarkFontTest, AFontWithAnUndefinedOrAbsurdValueIsNotUsed) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    FontBytes bytes;
  };
  Case cases[] = {
      {"an undefined cell height", FontBytes().Header(2, nan).Glyph('A').Line(0, 0, 1, 1)},
      {"an infinite descent", FontBytes().Header(-inf, 12).Glyph('A').Line(0, 0, 1, 1)},
      {"an infinite line end", FontBytes().Header(2, 12).Glyph('A').Line(0, 0, 1, 1).Line(0, 0, inf, 1)},
      {"an undefined circle radius", FontBytes().Header(2, 12).Glyph('A').Line(0, 0, 1, 1).Circle(1, 1, nan)},
      {"a move beyond a million", FontBytes().Header(2, 12).Glyph('A').Move(0, 3e30f).Line(0, 0, 1, 1)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineMarkFont font;
    ParseLineMarkFont(c.bytes.bytes(), font);
    EXPECT_FALSE(font.loaded);
    EXPECT_TRUE(font.glyphs['A'].strokes.empty());
    EXPECT_FLOAT_EQ(font.CellHeight(), 0);
  }
  // The same values in records the reader passes over do no harm.
  LineMarkFont font;
  ParseLineMarkFont(FontBytes().Header(2, 12).Glyph('A').Line(0, 0, 1, 1).Record(9, 0, nan).Glyph(300).bytes(), font);
  EXPECT_TRUE(font.loaded);
}

TEST(LineMarkFontTest, LoadsTheInstallationsFileOrStaysUnloaded) {
  testing::TestInstall install;
  ProgramConfiguration() = Configuration{};
  ProgramConfiguration().system.NestHomeDrive = "c:";
  ProgramConfiguration().system.NestRootDir = "\\nest";
  EXPECT_EQ(LineMarkFontPath(), "c:\\nest\\Fonts\\LineMark.fnt");

  LineMarkFont font;
  font.loaded = true;
  EXPECT_FALSE(LoadLineMarkFontFile(font));
  EXPECT_FALSE(font.loaded);

  std::filesystem::create_directories(install.driveC() / "nest" / "Fonts");
  testing::WriteFileBytes(install.driveC() / "nest" / "Fonts" / "LineMark.fnt", testing::SmallFontBytes());
  EXPECT_TRUE(LoadLineMarkFontFile(font));
  EXPECT_TRUE(font.loaded);
  EXPECT_EQ(font.glyphs['A'].strokes.size(), 4u);
}

TEST(LineMarkFontTest, GlyphPointsLandOnThePlate) {
  LineMarkFont font;
  ParseLineMarkFont(testing::SmallFontBytes(), font);
  // Height 24 on a cell of 12: scale 2. The first line's base is at
  // (H - D) - 1 - H = -3 font units below the text position.
  Point p = FontPointToWorld(font, {1, 0}, {100, 50}, 0, 24, 0, 0);
  EXPECT_NEAR(p.x, 102, 1e-9);
  EXPECT_NEAR(p.y, 44, 1e-9);
  p = FontPointToWorld(font, {1, 3}, {100, 50}, 0, 24, 1, 2.5);
  EXPECT_NEAR(p.x, 107, 1e-9);
  EXPECT_NEAR(p.y, 50 - 24, 1e-9) << "the second line lies one cell lower";
  p = FontPointToWorld(font, {1, 0}, {100, 50}, std::acos(-1.0) / 2, 24, 0, 0);
  EXPECT_NEAR(p.x, 106, 1e-9);
  EXPECT_NEAR(p.y, 52, 1e-9);
}

}  // namespace
}  // namespace korv
