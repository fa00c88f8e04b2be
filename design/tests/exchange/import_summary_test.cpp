// What an import says, over the files that once drew a misleading box: a
// sound ESSI tape called partly foreign, long values the import never uses
// said to be read in part, a 3D polyline a hair off flat lost, a summary
// of many kinds too tall for the screen, an insert array refused as a file
// too big, and a DSTV plate converted twice refused for its profile type.
// Each file goes through the import command's own road: its kind detected,
// the importer of that kind made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "common/profile/profile_options.h"
#include "common/tests/support/sink_fakes.h"
#include "design/tests/exchange/file_import.h"
#include "design/tests/exchange/line_ends.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"

namespace korv::testing {
namespace {

struct Outcome {
  int elements = 0;
  std::vector<std::string> said;  // "caption: text" of every box
};

class ImportSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override { GetImportOptions() = ImportOptions{}; }
  void TearDown() override { GetImportOptions() = ImportOptions{}; }

  Outcome Import(const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir_ / name, bytes);
    DesignAnsweringOk target;
    EXPECT_TRUE(ImportAsFileImportDoes(dir_ / name, target.design).has_value());
    return {target.design.elementCount, target.boxes.CaptionsAndTexts(": ")};
  }

  TempDir dir_;
};

std::string Fixture(const std::string& path) { return ReadFileBytes(TestDataPath(path)); }

// An unknown kind of entity, as many times as asked, each of its own kind.
std::string UnknownKinds(int kinds) {
  std::string out = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n10\n21\n0\n";
  for (int i = 0; i < kinds; ++i) out += FormatC("0\nACME_PART_%03d\n8\n0\n10\n0\n20\n0\n", i);
  return out + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(ImportSummaryTest, EachFileSaysWhatIsSoAndWhatToDo) {
  std::string twentyKinds;
  for (int i = 0; i < 20; ++i) twentyKinds += FormatC("%s1 ACME_PART_%03d", i == 0 ? "" : ", ", i);
  const std::string plate = Fixture("design/exchange/dstv/plate.nc1");
  const std::vector<std::string> plateLines = LinesOf(plate);
  const Outcome plateCrLf = Import("plate.nc1", Joined(plateLines, {"\r\n"}));
  ASSERT_GT(plateCrLf.elements, 0);

  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    int elements;  // -1: as the plate read with CR LF
    std::vector<std::string> said;
  };
  const Case cases[] = {
      // ESSI: a value after a code, the program name between 3 and 4, the
      // header lines of the suite's own tapes, a text to mark, the frame
      // and end of the filter's output are all ESSI.
      {"a shop's ESSI tape", "program.tap", Fixture("design/exchange/summary/essi_program_name.tap"), 4, {}},
      {"the demo's posted tape", "HANGERS.TAP", Fixture("demo/c/nest/user/prod/job1/tape/HANGERS.TAP"), 8, {}},
      {"a Burny tape with a text marked", "burny.tap", Fixture("nest/postproc/dialects/burny_default.tap"), 12, {}},
      {"an NCE tape", "nce.tap", Fixture("nest/postproc/dialects/nce500_height_freeze.tap"), 12, {}},
      {"the filter's ESSI output", "filter.tap", Fixture("tapetools/filter/burny_essi.out"), 2, {}},
      {"a line of letters among the moves", "letters.tap",
       Fixture("design/exchange/summary/essi_letters_among_moves.tap"), 2,
       {"ESSI Import: Not imported: 1 line that is not ESSI code (line 5), passed over. "
        "The drawing holds every move."}},
      // DXF.
      {"XML values of a dictionary in OBJECTS", "objects.dxf", Fixture("design/exchange/summary/dxf_objects_xml.dxf"), 4,
       {}},
      {"an MTEXT chunk in paper space", "note.dxf", Fixture("design/exchange/summary/dxf_paper_space_note.dxf"), 0, {}},
      {"a 3D polyline a hair off flat", "tilted.dxf", Fixture("design/exchange/summary/dxf_3d_polyline_hair_off.dxf"), 4,
       {"DXF Import: Laid flat: 1 3D polyline (heights 0.48 to 0.49)."}},
      {"a 3D polyline beyond", "steep.dxf", Fixture("design/exchange/dxf/tilted_3d_polyline.dxf"), 0,
       {"DXF Import: Not imported: 1 3D polyline.\n"
        "To bring in the 3D lines and polylines, flatten them in the program that made the drawing."}},
      {"many unknown kinds", "kinds.dxf", UnknownKinds(2000), 1,
       {"DXF Import: Not imported: " + twentyKinds + " and 1980 more kinds (1980 entities)."}},
      {"an insert array too large", "array.dxf", Fixture("design/exchange/summary/dxf_insert_array.dxf"), 0,
       {"DXF import Error: An insert of block \"GRID\" would make 3221028867 entities, more than a design can "
        "hold: nothing was imported.\nIn the program that made the drawing, make it place fewer copies (rows, "
        "columns, nested inserts)."}},
      // DSTV: doubled line ends are line ends.
      {"a DSTV plate in CR CR LF", "plate.nc1", Joined(plateLines, {"\r\r\n"}), -1, plateCrLf.said},
      {"a DSTV plate in LF CR", "plate.nc1", Joined(plateLines, {"\n\r"}), -1, plateCrLf.said},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = Import(c.name, c.bytes);
    if (c.elements >= 0) {
      EXPECT_EQ(outcome.elements, c.elements);
    } else {
      EXPECT_EQ(outcome.elements, plateCrLf.elements);
    }
    EXPECT_EQ(outcome.said, c.said);
  }
}

// Every element a design holds, a line each.
std::vector<std::string> ElementTexts(const DesignDatabase& design) {
  std::vector<std::string> out;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kLineKind) {
      out.push_back(FormatC("line %.4f %.4f %.4f %.4f", e->line.start.x, e->line.start.y, e->line.end.x,
                            e->line.end.y));
    } else if (e->kind == kCircleKind) {
      out.push_back(FormatC("circle %.4f %.4f %.4f %d", e->circle.centre.x, e->circle.centre.y, e->circle.radius,
                            e->circle.arc));
    } else {
      out.push_back(FormatC("kind %d", e->kind));
    }
  }
  return out;
}

// A UTF-8 byte-order mark before a file's first line is no part of it: a
// drawing, a part list or a tape with one is detected and imported as the
// same file without it.
TEST_F(ImportSummaryTest, AFileWithAByteOrderMarkImportsAsTheSameFileWithout) {
  struct Case {
    const char* name;
    std::string bytes;
    ImporterKind kind;
  };
  const Case cases[] = {
      {"square.dxf", Fixture("design/exchange/closed_square.dxf"), kImportDxf},
      {"circle.dxf", Fixture("design/exchange/full_circle.dxf"), kImportDxf},
      {"plate.nc1", Fixture("design/exchange/dstv/plate.nc1"), kImportDstv},
      {"program.tap", Fixture("design/exchange/summary/essi_program_name.tap"), kImportEssi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> made[2], said[2];
    for (int marked = 0; marked < 2; ++marked) {
      const std::filesystem::path path = dir_ / c.name;
      WriteFileBytes(path, (marked != 0 ? "\xEF\xBB\xBF" : "") + c.bytes);
      TextFile file;
      ASSERT_EQ(OpenTextFileHost(file, path, kOpenRead), FileCause::None);
      EXPECT_EQ(DetectFileType(file), c.kind);
      CloseTextFile(file);
      DesignAnsweringOk target;
      EXPECT_TRUE(ImportAsFileImportDoes(path, target.design).has_value());
      made[marked] = ElementTexts(target.design);
      said[marked] = target.boxes.CaptionsAndTexts(": ");
    }
    EXPECT_FALSE(made[0].empty());
    EXPECT_EQ(made[1], made[0]);
    EXPECT_EQ(said[1], said[0]);
  }
}

}  // namespace
}  // namespace korv::testing
