// The nest reader's edge cases on small files made by the writer and then
// changed byte by byte: the entity count words, the small numbers, the
// datum, archived markers, old versions, a cut-off file, a version the
// reader does not know, missing part files and a file another user holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "common/annot_core/frame_services.h"
#include "common/files/design_file.h"
#include "common/tests/model/model_fixtures.h"
#include "common/settings/data_file.h"
#include "nest/files/group_file.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file.h"
#include "nest/files/nest_file_layout.h"
#include "nest/model/nest_display.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"
#include "platform/binio/binio.h"
#include "platform/fs/shared_open.h"
#include "platform/fs/win_path.h"

namespace korv::testing {
namespace {

using namespace nestfile;

int CountKind(const Element* header, int kind) {
  int n = 0;
  for (const Element* e = header->nest.first; e != nullptr; e = e->next) n += e->kind == kind;
  return n;
}

Element* FirstOfKind(const Element* header, int kind) {
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kind) return e;
  }
  return nullptr;
}

void PutI16(std::string& bytes, std::size_t at, std::int16_t value) {
  BinaryWriter w;
  w.I16(value);
  bytes.replace(at, 2, w.bytes());
}

void PutMbf(std::string& bytes, std::size_t at, double value) {
  Block block(4, '\0');
  block.Mbf(0, value);
  bytes.replace(at, 4, block.bytes());
}

class NestReaderTest : public NestFilesTest {
 protected:
  // Two stop markers with no move between them.
  std::string TwoStops() {
    DesignDatabase design;
    ConstructDesign(design, &program_);
    Element* header = NewNest(design, "two.nst");
    CreateStopMarkerElement(design, {100, 100}, 4);
    CreateStopMarkerElement(design, {200, 200}, 4);
    std::string bytes = BuildNestFileBytes(design, header, files_, {});
    DestroyDesign(design);
    return bytes;
  }
  // Reads bytes into a fresh nest of design_; the header.
  Element* Read(const std::string& bytes, int expected = 1) {
    Element* header = NewNestHeaderOnly(design_, "two.nst");
    EXPECT_EQ(LoadNestFileBytes(nullptr, design_, bytes, files_), expected);
    return header;
  }
};

TEST_F(NestReaderTest, APlateAloneCountsSixAndReadsNoEntity) {
  DesignDatabase design;
  ConstructDesign(design, &program_);
  Element* header = NewNest(design, "plate.nst");
  const std::string bytes = BuildNestFileBytes(design, header, files_, {});
  DestroyDesign(design);
  ASSERT_EQ(bytes.size(), kHeaderSize + 2 * kBlockSize);
  EXPECT_EQ(I16At(bytes, header::kCountHigh), 0);
  EXPECT_EQ(U16At(bytes, header::kCountLow), 6);
  EXPECT_EQ(U8At(bytes, kHeaderSize + kCodeAt), kDimensionSettings);
  EXPECT_EQ(U8At(bytes, kHeaderSize + kBlockSize + kCodeAt), kNestOptions);
  EXPECT_EQ(std::string_view(bytes).substr(header::kDatumX, 8), std::string_view("\x20\x20\x20\x42\x20\x20\x20\x42", 8));
  Element* read = Read(bytes);
  EXPECT_EQ(read->nest.count, 1);
  EXPECT_EQ(read->nest.first->kind, kPlateKind);
}

// Count words that say more records than the file holds read what is there,
// whichever way the count is made up.
TEST_F(NestReaderTest, CountWordsAboveSixteenBitsAndUnsignedLowWords) {
  struct Case {
    const char* name;
    std::int16_t high;
    std::uint16_t low;
  };
  for (const Case& c : {Case{"count + 5 above 65535", 1, 2}, Case{"low word 0x8000 or more", 0, 0x8005}}) {
    std::string bytes = TwoStops();
    PutI16(bytes, header::kCountHigh, c.high);
    PutI16(bytes, header::kCountLow, static_cast<std::int16_t>(c.low));
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    Element* header = Read(bytes);
    EXPECT_EQ(CountKind(header, kStopKind), 2) << c.name;
  }
}

TEST_F(NestReaderTest, SmallNumbersOfAThousandOrMoreReadAsZero) {
  std::string bytes = TwoStops();
  PutI16(bytes, header::kSmallFirst, 1000);
  PutI16(bytes, header::kSmallSecond, -999);
  Element* header = Read(bytes);
  EXPECT_EQ(header->nest.patternColumns, 0);
  EXPECT_EQ(header->nest.patternRows, -999);
}

TEST_F(NestReaderTest, ADatumMakesAStartMarkerThere) {
  std::string bytes = TwoStops();
  bytes[header::kDatumFlag] = 'D';
  PutMbf(bytes, header::kDatumX, 12.5);
  PutMbf(bytes, header::kDatumY, 34);
  Element* header = Read(bytes);
  Element* start = FirstOfKind(header, kStartKind);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->marker.position.x, 12.5);
  EXPECT_EQ(start->marker.position.y, 34);
  EXPECT_NE(start->order, 0u);
}

TEST_F(NestReaderTest, ArchivedStartMarkersAndMovesAreReadBackToBeCut) {
  DesignDatabase design;
  ConstructDesign(design, &program_);
  Element* header = NewNest(design, "arch.nst");
  CreateStartMarkerElement(design, {10, 10}, 4)->marker.archived = 1;
  CreateInterCutMove(design, 50, 50, 0)->icm.archived = 1;
  const std::string bytes = BuildNestFileBytes(design, header, files_, {});
  DestroyDesign(design);
  EXPECT_EQ(U8At(bytes, kHeaderSize + 2 * kBlockSize + kCodeAt), kStart | kArchivedBit);
  EXPECT_EQ(U8At(bytes, kHeaderSize + 3 * kBlockSize + kCodeAt), kMove | kArchivedBit);
  Element* read = Read(bytes);
  EXPECT_EQ(FirstOfKind(read, kStartKind)->marker.archived, 0);
  EXPECT_EQ(FirstOfKind(read, kIcmKind)->icm.archived, 0);
}

TEST_F(NestReaderTest, OlderVersionsGetTheirMissingMoves) {
  struct Case {
    std::int16_t version;
    int moves;
    int stops;
  };
  // Version -1 counts one record less.
  for (const Case& c : {Case{5, 0, 2}, Case{4, 1, 2}, Case{3, 1, 2}, Case{-1, 0, 1}}) {
    std::string bytes = TwoStops();
    PutI16(bytes, header::kVersionAt, c.version);
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    Element* header = Read(bytes);
    EXPECT_EQ(CountKind(header, kIcmKind), c.moves) << c.version;
    EXPECT_EQ(CountKind(header, kStopKind), c.stops) << c.version;
    if (c.version == -1) {
      EXPECT_EQ(header->nest.materialNumber, 0);
      EXPECT_DOUBLE_EQ(header->nest.density, 7.85e-6);
      // A placed part is weighed by the file's thickness and that density.
      EXPECT_DOUBLE_EQ(header->nest.weightFactor[0], 10);
      EXPECT_DOUBLE_EQ(header->nest.weightFactor[1], 7.85e-6);
    }
  }
}

TEST_F(NestReaderTest, ACutOffFileKeepsWhatWasRead) {
  std::string bytes = TwoStops();
  bytes.resize(bytes.size() - 10);
  Element* header = Read(bytes);
  EXPECT_EQ(CountKind(header, kStopKind), 1);
  EXPECT_EQ(header->nest.first->kind, kPlateKind);
}

TEST_F(NestReaderTest, AnUnknownVersionIsRefusedAsNoKorvalineFile) {
  std::string bytes = TwoStops();
  PutI16(bytes, header::kVersionAt, 6);
  WriteFileBytes(Folder("nest") / "TWO.NST", bytes);
  NewNestHeaderOnly(design_, "two.nst");
  EXPECT_EQ(ReadNestFile(nullptr, design_, files_), 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "File not of Korvaline format");
  EXPECT_FALSE(IsDataFileOpen());
}

// A nest or group file whose header is refused is refused without its body
// being read, however large it is.
TEST_F(NestReaderTest, AFileRefusedByItsHeaderIsNotReadFurther) {
  struct Case {
    const char* what;
    std::filesystem::path file;
    std::function<int()> read;
  };
  const Case cases[] = {
      {"nest file", Folder("nest") / "ZERO.NST",
       [this] {
         NewNestHeaderOnly(design_, "zero.nst");
         return ReadNestFile(nullptr, design_, files_);
       }},
      {"group file", Folder("group") / "ZERO.GRP",
       [this] {
         NewNest(design_, "plate.nst");
         return LoadGroupDefinition(design_, CreateGroupDefinition(design_, "c:", "job1", "zero.grp", "", 0), files_);
       }},
  };
  constexpr std::size_t kFileBytes = 8 << 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(c.file, std::string(kFileBytes, '\0'));
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    boxes_.boxes.clear();
    const std::int64_t before = ProcessBytesRead();
    EXPECT_EQ(c.read(), 0);
    EXPECT_LT(ProcessBytesRead() - before, 64 * 1024);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, "File not of Korvaline format");
  }
}

// The frame as a load sees it: the commands posted to the main window and
// the mouse capture.
class LoadFrame : public FrameServices {
 public:
  void PostCommand(int command) override { posted.push_back(command); }
  void CaptureMouse() override { ++captures; }
  void ReleaseMouse() override { ++releases; }
  std::vector<int> posted;
  int captures = 0;
  int releases = 0;
};

// Drawn as it is read: the plate after a refresh of the display, then
// each marker as it is made.
TEST_F(NestReaderTest, TheDrawingFollowsTheLoad) {
  LoadFrame frame;
  FrameServices* previous = SetFrameServices(&frame);
  RecordingDrawSink sink;
  Element* header = NewNestHeaderOnly(design_, "two.nst");
  EXPECT_EQ(LoadNestFileBytes(&sink, design_, TwoStops(), files_), 1);
  SetFrameServices(previous);
  EXPECT_EQ(frame.posted, std::vector<int>{kCommandRefresh});
  std::vector<Element*> drawn;
  for (const DrawCall& call : sink.calls) drawn.push_back(call.element);
  std::vector<Element*> expected{header->nest.first};
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kStopKind) expected.push_back(e);
  }
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(drawn, expected);
}

// A display record that shows rapids asks for the drawing afresh and drops
// the remembered rapid ends; a finished load has drawn it afresh.
TEST_F(NestReaderTest, ShownRapidsAreDrawnAfresh) {
  const std::size_t rapids = kHeaderSize + kBlockSize + options::kShowRapids;
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    std::string bytes = TwoStops();
    bytes[rapids] = shown ? 1 : 0;
    NestDisplay().refresh = false;
    NestDisplay().rapidPointsKnown = true;
    NestDisplay().rapidPoints[1] = {5, 6};
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    Read(bytes);
    EXPECT_EQ(NestDisplay().refresh, shown);
    EXPECT_EQ(NestDisplay().rapidPointsKnown, !shown);
    EXPECT_EQ(NestDisplay().rapidPoints[1].x, shown ? 0 : 5);
  }
  WriteFileBytes(Folder("nest") / "TWO.NST", TwoStops());
  DestroyDesign(design_);
  ConstructDesign(design_, &program_);
  NewNestHeaderOnly(design_, "two.nst");
  ASSERT_EQ(ReadNestFile(nullptr, design_, files_), 1);
  CloseNestFile();
  EXPECT_FALSE(NestDisplay().refresh);
}

// The mouse is captured for the whole load and let go however it ends.
TEST_F(NestReaderTest, TheMouseIsHeldWhileLoading) {
  WriteFileBytes(Folder("nest") / "TWO.NST", TwoStops());
  for (const char* name : {"two.nst", "none.nst"}) {
    SCOPED_TRACE(name);
    LoadFrame frame;
    FrameServices* previous = SetFrameServices(&frame);
    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    NewNestHeaderOnly(design_, name);
    EXPECT_EQ(ReadNestFile(nullptr, design_, files_), std::string(name) == "two.nst" ? 1 : 0);
    CloseNestFile();
    SetFrameServices(previous);
    EXPECT_EQ(frame.captures, 1);
    EXPECT_EQ(frame.releases, 1);
  }
}

// Missing component files ask the Load Component Error question; Ignore All
// silences it for the rest of that load only, Cancel gives the load up, and
// a name that could leave its folder is never opened.
TEST_F(NestReaderTest, MissingPartsAskOncePerLoadWithIgnoreAll) {
  DesignDatabase design;
  ConstructDesign(design, &program_);
  Element* header = NewNest(design, "missing.nst");
  for (const char* name : {"gone1.cmp", "gone2.cmp", "gone3.cmp"}) {
    CreatePlacedInstance(design, Component(design, name, false), {10, 10}, 0, 1, 0, 0, 0);
  }
  const std::string bytes = BuildNestFileBytes(design, header, files_, {});
  DestroyDesign(design);

  errorAnswers_ = {kLoadComponentIgnoreAll};
  Element* read = Read(bytes);
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_EQ(CountKind(read, kNestElemKind), 0);
  // The next load asks again.
  DestroyDesign(design_);
  ConstructDesign(design_, &program_);
  errorAnswers_ = {kLoadComponentIgnore, kLoadComponentIgnore, kLoadComponentIgnore};
  Read(bytes);
  EXPECT_EQ(errors_.size(), 4u);
  DestroyDesign(design_);
  ConstructDesign(design_, &program_);
  errorAnswers_ = {kLoadComponentCancel};
  Read(bytes, 0);
  EXPECT_EQ(errors_.size(), 5u);

  std::string bad = bytes;
  bad.replace(kHeaderSize + 2 * kBlockSize + placement::kName, 12, "..\\..\\x.cmp ");
  DestroyDesign(design_);
  ConstructDesign(design_, &program_);
  errors_.clear();
  errorAnswers_ = {kLoadComponentIgnore, kLoadComponentIgnore, kLoadComponentIgnore};
  Read(bad);
  ASSERT_EQ(errors_.size(), 3u);
  EXPECT_NE(errors_[0].find("..\\..\\x.cmp"), std::string::npos);
}

TEST_F(NestReaderTest, AHeldNestIsInUseForAnotherUser) {
  DesignDatabase design;
  ConstructDesign(design, &program_);
  Element* header = NewNest(design, "held.nst");
  CreateStopMarkerElement(design, {100, 100}, 4);
  ASSERT_EQ(WriteNestFile(design, header, files_), 1);
  EXPECT_TRUE(IsDataFileOpen());
  const auto host = ResolveWinPath("c:\\NEST\\USER\\PROD\\JOB1\\NEST\\HELD.NST");
  ASSERT_TRUE(host);
  SharedFile other;
  EXPECT_FALSE(other.Open(*host, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting));
  EXPECT_EQ(other.error(), OpenError::SharingViolation);

  // Another user holds it now.
  CloseDataFile();
  ASSERT_TRUE(other.Open(*host, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting));
  NewNestHeaderOnly(design_, "held.nst");
  EXPECT_EQ(ReadNestFile(nullptr, design_, files_), 0);
  EXPECT_EQ(WriteNestFile(design, header, files_), 0);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[0].text, "File is already in use by another user");
  EXPECT_EQ(boxes_.boxes[0].caption, "Open Nest");
  EXPECT_EQ(boxes_.boxes[1].caption, "Save Nest");
  DestroyDesign(design);
}

// A save writes the whole new file and renames it over the old one; the
// upper-cased path finds the existing file whatever its case.
TEST_F(NestReaderTest, SavesReplaceTheFileWholeWhateverItsCase) {
  WriteFileBytes(Folder("nest") / "held.nst", "old bytes");
  DesignDatabase design;
  ConstructDesign(design, &program_);
  Element* header = NewNest(design, "Held.Nst");
  design.modified = 1;
  ASSERT_EQ(WriteNestFile(design, header, files_), 1);
  EXPECT_EQ(design.modified, 0);
  EXPECT_FALSE(std::filesystem::exists(Folder("nest") / "HELD.NST"));
  EXPECT_EQ(ReadFileBytes(Folder("nest") / "held.nst").size(), kHeaderSize + 2 * kBlockSize);
  CloseDataFile();
  DestroyDesign(design);
}

}  // namespace
}  // namespace korv::testing

namespace korv::testing {
namespace {

// The file keeps an own lead-out's kind, lead point and overrun but not where
// the cut leaves the profile: the reader walks the overrun again for every
// kind, None included, or the cut would run on to the component's origin.
TEST_F(NestReaderTest, AnOwnLeadOutOfKindNoneLeavesTheProfileWhereItWasSaved) {
  for (double overrun : {0.0, 2.0}) {
    SCOPED_TRACE(overrun);
    DesignDatabase design;
    ConstructDesign(design, &program_);
    Element* header = NewNest(design, "own.nst");
    Element* own = CreatePlacedInstance(design, Component(design, "own.cmp"), {500, 500}, 0, 1, 0, 0, 0);
    own->nestElem.leadIn.entry = {0, 25};
    own->nestElem.leadIn.type = 123;
    own->nestElem.leadIn.length = 5;
    own->nestElem.leadIn.side = 1;
    own->nestElem.leadOut.type = kLeadOutNone;
    own->nestElem.leadOut.end = {0, 25};
    own->nestElem.leadOut.overrun = overrun;
    const std::string bytes = BuildNestFileBytes(design, header, files_, {});
    DestroyDesign(design);

    DestroyDesign(design_);
    ConstructDesign(design_, &program_);
    Element* read = Read(bytes);
    Element* part = FirstOfKind(read, kNestElemKind);
    ASSERT_NE(part, nullptr);
    const LeadOutRecord& out = part->nestElem.leadOut;
    EXPECT_EQ(out.type, kLeadOutNone);
    EXPECT_NEAR(out.exit.x, 0, 1e-6);
    EXPECT_NEAR(std::fabs(out.exit.y - 25), overrun, 1e-4);
  }
}

}  // namespace
}  // namespace korv::testing
