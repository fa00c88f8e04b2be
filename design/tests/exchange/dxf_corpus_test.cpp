// The DXF reader against files ezdxf writes (R12 with POLYLINE, R2000 with
// LWPOLYLINE, ELLIPSE and MTEXT beside): every entity kind, blocks two deep
// turned, scaled, mirrored and arrayed, entities and inserts seen from
// below, polylines of blocks and blocks placing later ones, compared in world coordinates with
// ezdxf's own explosion of the same file. The writer's golden files and a
// larger written design come back as they were written. A drawing whose
// header names its units comes in converted to millimetres.
#include <gtest/gtest.h>

#include <string>

#include "design/tests/exchange/dxf_expectations.h"
#include "design/tests/exchange/dxf_fixtures.h"
#include "design/tests/exchange/dxf_reader_fixture.h"

namespace korv::testing {
namespace {

class DxfCorpusTest : public DxfReaderTest {
 protected:
  void SetUp() override {
    DxfReaderTest::SetUp();
    ASSERT_TRUE(RunCorpusScript({"corpus", corpus_.path().string()}));
  }
  int CountClosedProfiles() const {
    int n = 0;
    for (const Element* e = design_.first; e != nullptr; e = e->next) {
      n += e->kind == kProfileKind && (e->profile.flags & kProfileOpen) == 0 ? 1 : 0;
    }
    return n;
  }
  TempDir corpus_;
};

TEST_F(DxfCorpusTest, EveryKindComesInAsEzdxfExplodesIt) {
  for (const char* name : {"corpus_r12", "corpus_r2000", "corpus_below"}) {
    SCOPED_TRACE(name);
    ClearDesign(design_);
    EXPECT_EQ(ImportPath(corpus_ / (std::string(name) + ".dxf")), 1);
    EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
    EXPECT_GT(ExpectSameGeometry(design_, ReadLines(corpus_ / (std::string(name) + ".txt"))), 0);
  }
}

TEST_F(DxfCorpusTest, WithAutomaticProfilingTheClosedOutlinesBecomeProfiles) {
  GetImportOptions().automatic = 1;
  for (const char* name : {"corpus_r12", "corpus_r2000", "corpus_below"}) {
    SCOPED_TRACE(name);
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportPath(corpus_ / (std::string(name) + ".dxf")), 1);
    int closed = 0;
    for (const std::string& line : ReadLines(corpus_ / (std::string(name) + ".txt"))) {
      if (line.rfind("CLOSED ", 0) == 0) closed = std::stoi(line.substr(7));
    }
    EXPECT_EQ(CountClosedProfiles(), closed);
    ASSERT_EQ(boxes_.Texts().size(), 1u) << "the profiling summary";
  }
}

// One flange drawn in millimetres, inches and metres, each file's header
// naming its units: all three come in as the same part in millimetres,
// its outline, bore, bolt holes (a block placed four times), slot and
// text, and the summary says what was converted. Profiled, each is one
// outline with its six holes.
class DxfUnitsTest : public DxfReaderTest {
 protected:
  void SetUp() override {
    DxfReaderTest::SetUp();
    ASSERT_TRUE(RunCorpusScript({"units", files_.path().string()}));
  }
  TempDir files_;
};

TEST_F(DxfUnitsTest, APartDrawnInAnyUnitComesInInMillimetres) {
  const std::vector<std::string> meant = ReadLines(files_ / "flange_mm.txt");
  struct Case {
    const char* file;
    const char* said;  // none: nothing to say
  } cases[] = {
      {"flange_mm.dxf", nullptr},
      {"flange_in.dxf", "The drawing's units are inches: its sizes were converted to millimetres (times 25.4)."},
      {"flange_m.dxf", "The drawing's units are metres: its sizes were converted to millimetres (times 1000)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GetImportOptions().automatic = 0;
    ClearDesign(design_);
    boxes_.boxes.clear();
    EXPECT_EQ(ImportPath(files_ / c.file), 1);
    EXPECT_EQ(ExpectSameGeometry(design_, meant), 7);
    EXPECT_EQ(boxes_.Texts(), c.said != nullptr ? std::vector<std::string>{c.said} : std::vector<std::string>{});

    GetImportOptions().automatic = 1;
    ClearDesign(design_);
    EXPECT_EQ(ImportPath(files_ / c.file), 1);
    int closed = 0;
    for (const Element* e = design_.first; e != nullptr; e = e->next) {
      closed += e->kind == kProfileKind && (e->profile.flags & kProfileOpen) == 0 ? 1 : 0;
    }
    EXPECT_EQ(closed, 7);
  }
}

// The writer's tolerances: points within 1e-6, arc centres and radii
// within 1e-4 (a bulge of six decimals allows no better).
TEST_F(DxfCorpusTest, WrittenDesignsReadBackToTheSameGeometry) {
  std::vector<std::filesystem::path> files;
  for (const char* golden : {"empty", "closed_square", "open_two_lines", "full_circle", "open_single_arc",
                             "line_lead_in", "reversed_arc_lead_in", "hole_set"}) {
    files.push_back(TestDataPath(std::string("design/exchange/") + golden + ".dxf"));
  }
  {
    DesignDatabase larger;
    BuildLargerDesign(larger);
    TextFile file;
    ASSERT_EQ(OpenTextFileHost(file, corpus_ / "larger.dxf", kOpenCreate), FileCause::None);
    DxfImporter writer(&file, nullptr);
    ASSERT_EQ(writer.ExportDxf(larger), 1);
    CloseTextFile(file);
    files.push_back(corpus_ / "larger.dxf");
  }
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    ClearDesign(design_);
    EXPECT_EQ(ImportBytes(ReadFileBytes(file)), 1);
    ASSERT_TRUE(RunCorpusScript({"explode", file.string(), (corpus_ / "expected.txt").string()}));
    ExpectSameGeometry(design_, ReadLines(corpus_ / "expected.txt"), Tolerances{1e-6, 1e-4});
    EXPECT_TRUE(boxes_.Texts().empty());
  }
}

}  // namespace
}  // namespace korv::testing
