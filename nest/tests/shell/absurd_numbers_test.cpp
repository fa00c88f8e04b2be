// Numbers that no int holds, in the fields that a nest, the component and
// the group it places and the post-processor's settings give to what the
// nesting program shows and writes: the nest opened from its file, its
// title, the plate usage and cutting analysis dialogs, and its
// post-processing into a Burny tape. What shows is the number or
// the program's refusal; a tape never gets a wrapped number. The test build
// stops at the first conversion of a double to an integer that cannot hold
// it, so every case that runs through is one without.
//
// Nest and component files hold their reals as MBF singles or doubles,
// whose largest value is 1.7e38; they hold no NaN and no infinity.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/component_file_layout.h"
#include "common/files/part_files.h"
#include "common/mbf/mbf.h"
#include "common/model/containers.h"
#include "common/resource_ids/command_ids.h"
#include "nest/analysis/analysis_dialogs.h"
#include "nest/files/nest_file_layout.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/post_dialogs.h"
#include "nest/tests/shell/nest_fixture.h"
#include "platform/testing/absurd_numbers.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

const double kValues[] = {1.7e38, -1.7e38, 2147483648.0};

enum class Real { kSingle, kDouble };

// A field of a file: where its real lies, found in the demo's file.
struct Field {
  const char* name;
  Real real;
  // The offset in the file's bytes; npos when the file has no such field.
  std::size_t (*at)(const std::string& bytes);
};

void PutReal(std::string& bytes, std::size_t at, Real real, double value) {
  if (real == Real::kSingle) {
    const float single = static_cast<float>(value);
    IeeeToMbfSingle(&single, bytes.data() + at);
  } else {
    IeeeToMbfDouble(&value, bytes.data() + at);
  }
}

// ---- The nest file: its header, then 29-byte records by their code.

std::size_t NestRecord(const std::string& bytes, int code) {
  for (std::size_t at = nestfile::kHeaderSize; at + nestfile::kBlockSize <= bytes.size(); at += nestfile::kBlockSize) {
    if ((static_cast<unsigned char>(bytes[at + nestfile::kCodeAt]) & nestfile::kCodeMask) == code) return at;
  }
  return std::string::npos;
}

template <std::size_t kOffset>
std::size_t InHeader(const std::string&) {
  return kOffset;
}

template <int kCode, std::size_t kOffset>
std::size_t InRecord(const std::string& bytes) {
  const std::size_t record = NestRecord(bytes, kCode);
  return record == std::string::npos ? record : record + kOffset;
}

const Field kNestFields[] = {
    {"plate X", Real::kSingle, InHeader<nestfile::header::kPlateX>},
    {"plate Y", Real::kSingle, InHeader<nestfile::header::kPlateY>},
    {"thickness", Real::kSingle, InHeader<nestfile::header::kThickness>},
    {"view right", Real::kSingle, InHeader<nestfile::header::kViewRight>},
    {"datum X", Real::kSingle, InHeader<nestfile::header::kDatumX>},
    {"dimension text size", Real::kSingle, InRecord<nestfile::kDimensionSettings, nestfile::dimset::kTextSize>},
    {"clearance", Real::kSingle, InRecord<nestfile::kNestOptions, nestfile::options::kClearance>},
    {"lead-in X", Real::kSingle, InRecord<nestfile::kLeadInOverride, nestfile::lead::kX>},
    {"lead-in length", Real::kSingle, InRecord<nestfile::kLeadInOverride, nestfile::lead::kLength>},
    {"lead-in angle", Real::kSingle, InRecord<nestfile::kLeadInOverride, nestfile::lead::kAngle>},
    {"lead-out overrun", Real::kSingle, InRecord<nestfile::kLeadOutOverride, nestfile::lead::kOverrun>},
    {"placement X", Real::kSingle, InRecord<nestfile::kPlacement, nestfile::placement::kX>},
    {"placement angle", Real::kSingle, InRecord<nestfile::kPlacement, nestfile::placement::kAngle>},
};

// ---- The component file: 50-byte records by their tag.

std::size_t ComponentRecord(const std::string& bytes, std::string_view tag, int skip = 0) {
  for (std::size_t at = 0; at + componentfile::kRecordSize <= bytes.size(); at += componentfile::kRecordSize) {
    if (std::string_view(bytes).substr(at, tag.size()) == tag && skip-- == 0) return at;
  }
  return std::string::npos;
}

template <std::size_t kOffset>
std::size_t InComponentHeader(const std::string&) {
  return kOffset;
}

template <std::size_t kOffset, int kSkip = 0>
std::size_t InLeadRecord(const std::string& bytes) {
  const std::size_t record = ComponentRecord(bytes, componentfile::kLeadRecordTag, kSkip);
  return record == std::string::npos ? record : record + kOffset;
}

// The count record follows the two lead records of the first element.
template <std::size_t kOffset>
std::size_t InCountRecord(const std::string& bytes) {
  return InLeadRecord<kOffset, 2>(bytes);
}

template <std::size_t kOffset, int kSkip = 0>
std::size_t InGeometryRecord(const std::string& bytes) {
  const std::size_t record = ComponentRecord(bytes, componentfile::kGeometryTag, kSkip);
  return record == std::string::npos ? record : record + kOffset;
}

const Field kComponentFields[] = {
    {"area", Real::kSingle, InComponentHeader<componentfile::kArea>},
    {"width", Real::kSingle, InComponentHeader<componentfile::kWidth>},
    {"first run", Real::kSingle, InComponentHeader<componentfile::kRuns>},
    {"lead-in angle", Real::kSingle, InLeadRecord<componentfile::kLeadAngle>},
    {"lead-in length", Real::kSingle, InLeadRecord<componentfile::kLeadLength>},
    {"lead-out overrun", Real::kSingle, InLeadRecord<componentfile::kLeadOverrun, 1>},
    {"profile area", Real::kSingle, InCountRecord<componentfile::kCountArea>},
    {"first point X", Real::kDouble, InGeometryRecord<componentfile::kGeometryX>},
    {"arc radius", Real::kDouble, InGeometryRecord<componentfile::kGeometryRadius, 1>},
};

// ---- A group file of the demo's part placed once, with a path of one
// line, and the demo nest placing the group in the part's place.

constexpr std::size_t kGroupMember = nestfile::kHeaderSize;
constexpr std::size_t kGroupSegment = kGroupMember + nestfile::kBlockSize;

std::string GroupBytes(const std::string& demoNest) {
  std::string bytes(nestfile::kHeaderSize, '\0');
  bytes[nestfile::group::kMark] = nestfile::kMarkValue;
  const std::int16_t version = nestfile::kVersion;
  std::memcpy(bytes.data() + nestfile::group::kVersionAt, &version, sizeof version);
  bytes[nestfile::group::kUnits] = nestfile::kMillimetres;
  bytes[nestfile::group::kCustomPath] = 1;
  const std::int32_t one = 1;
  std::memcpy(bytes.data() + nestfile::group::kMembers, &one, sizeof one);
  std::memcpy(bytes.data() + nestfile::group::kSegments, &one, sizeof one);
  bytes += demoNest.substr(NestRecord(demoNest, nestfile::kPlacement), nestfile::kBlockSize);
  std::string segment(nestfile::kBlockSize, ' ');
  const double ends[] = {0, 0, 100, 0, 0, 0};
  for (int i = 0; i < 6; ++i) PutReal(segment, nestfile::group::kStartX + 4 * static_cast<std::size_t>(i), Real::kSingle, ends[i]);
  segment[nestfile::group::kType] = static_cast<char>(nestfile::group::kLineSegment);
  segment[nestfile::group::kFlags] = segment[nestfile::group::kLead] = segment[nestfile::group::kKerfSide] = 0;
  segment[nestfile::group::kDirection] = 1;
  return bytes + segment;
}

std::string NestPlacingTheGroup(std::string demoNest) {
  const std::size_t name = NestRecord(demoNest, nestfile::kPlacement) + nestfile::placement::kName;
  demoNest.replace(name, nestfile::placement::kNameSize, "cluster.grp ");
  return demoNest;
}

template <std::size_t kOffset>
std::size_t InGroup(const std::string&) {
  return kOffset;
}

const Field kGroupFields[] = {
    {"kerf width", Real::kSingle, InGroup<nestfile::group::kKerfWidth>},
    {"member X", Real::kSingle, InGroup<kGroupMember + nestfile::placement::kX>},
    {"path start X", Real::kSingle, InGroup<kGroupSegment + nestfile::group::kStartX>},
    {"path centre X", Real::kSingle, InGroup<kGroupSegment + nestfile::group::kCentreX>},
};

class AbsurdNumbersTest : public NestProgramTest {
 protected:
  void SetUp() override {
    // The clearance check runs in full as it does, but reports no part too
    // close, so the post-processing never stops to ask.
    services_ = [](NestServices& work) {
      auto check = work.afterPartsEdited;
      work.afterPartsEdited = [check](HWND owner, DesignDatabase& document, int mode) {
        if (check) check(owner, document, mode);
        return 0L;
      };
    };
  }

  fs::path Job1() const { return install_.prodFolder("job1"); }
  fs::path NestFile() const { return Job1() / "nest" / "SWEEP.NST"; }
  fs::path ComponentFile() const { return Job1() / "comp" / "hanger.cmp"; }
  fs::path TapeFile() const { return Job1() / "tape" / "SWEEP.TAP"; }

  // Opens the nest as it is in its file and looks at what the program shows
  // of it: its title, the plate usage and the cutting analysis.
  void OpenAndShow(double plateX, double plateY) {
    BeginUiScript();  // the boxes of this case alone
    CurrentDocument().modified = 0;
    // A component the reader refuses is left out of the nest.
    ScriptDialog("LOADCOMPERR", [](HWND dialog) { PressDialogButton(dialog, kLoadComponentIgnore); });
    ScriptDialog("SAVEAS", [](HWND dialog) {
      SetDialogItemText(dialog, 140, "sweep.nst");
      PressDialogButton(dialog, IDOK);
    });
    Command(kCommandFileOpen);
    ASSERT_NE(OpenNestHeader(), nullptr);
    EXPECT_NE(Title().find(" - Plate " + TruncatedText(plateX) + " x " + TruncatedText(plateY) + " - "),
              std::string::npos)
        << Title();
    shown_ = {Title()};
    ScriptDialog(kUsageTemplate, [this](HWND dialog) {
      for (int id : {kUsagePlateSize, kUsageThickness, kUsagePartsWeight, kUsagePercent, kUsageRemaining}) {
        shown_.push_back(GetDlgItemTextBytes(dialog, id));
      }
      PressDialogButton(dialog, IDOK);
    });
    Command(kCommandPlateUsage);
    ScriptDialog(kAnalysisTemplate, [this](HWND dialog) {
      for (int id : {kAnalysisPlateSize, kAnalysisPierces, kAnalysisCutLength, kAnalysisRapidLength,
                     kAnalysisPartsWeight, kAnalysisUtilisation, kAnalysisCutTime, kAnalysisCycleTime}) {
        shown_.push_back(GetDlgItemTextBytes(dialog, id));
      }
      PressDialogButton(dialog, IDOK);
    });
    Command(kCommandAnalysis);
  }

  // Post-processes the open nest to a tape file alone, and judges the case:
  // a tape or the program's refusal, and nothing shown or written holds a
  // wrapped number.
  void PostAndJudge(bool refusalExpected = false) {
    fs::remove(TapeFile());
    ScriptDialog("PPOPTIONS", [](HWND dialog) {
      CheckDlgButton(dialog, kToFileCheck, BST_CHECKED);
      for (int id : {kToJobQueueCheck, kToPrinterCheck, kToDeviceCheck, kVerifyCheck, kAnalysisCheck,
                     kExportAnalysisCheck}) {
        CheckDlgButton(dialog, id, BST_UNCHECKED);
      }
      const std::size_t boxes = ShownMessageBoxes().size();
      PressDialogButton(dialog, IDOK);
      // A program id the settings refuse keeps the dialog open, its box shown.
      if (ShownMessageBoxes().size() > boxes) PressDialogButton(dialog, IDCANCEL);
    });
    Command(kCommandPostProcess);
    const bool taped = fs::exists(TapeFile());
    if (taped) shown_.push_back(ReadFileBytes(TapeFile()));
    for (const ShownMessageBox& box : ShownMessageBoxes()) shown_.push_back(box.text);
    EXPECT_TRUE(taped || !ShownMessageBoxes().empty()) << "a tape, or the program's refusal";
    if (refusalExpected) {
      EXPECT_FALSE(taped);
      EXPECT_FALSE(ShownMessageBoxes().empty() || ShownMessageBoxes()[0].text != kTapeNumberText)
          << "the tape refused for its number";
    }
    for (const std::string& text : shown_) EXPECT_FALSE(ShowsWrappedNumber(text)) << text;
    // Boxes are judged above; anything else unexpected fails.
    for (const std::string& failure : UiScriptFailures()) {
      if (failure.rfind("unexpected message box", 0) != 0) ADD_FAILURE() << failure;
    }
    BeginUiScript();
    shown_.clear();
  }

  void OpenShowAndPost(const std::string& what, double plateX = 1000, double plateY = 500,
                       bool refusalExpected = false) {
    SCOPED_TRACE(what);
    OpenAndShow(plateX, plateY);
    PostAndJudge(refusalExpected);
  }

  std::vector<std::string> shown_;
  std::string demoNest_ = ReadFileBytes(TestDataPath("demo/c/nest/user/prod/job1/nest/HANGERS.NST"));
  std::string demoComponent_ = ReadFileBytes(TestDataPath("demo/c/nest/user/prod/job1/comp/hanger.cmp"));
};

TEST_F(AbsurdNumbersTest, NestFieldsShowTheNumberOrAreRefused) {
  ASSERT_TRUE(Start());
  for (const Field& field : kNestFields) {
    for (const double value : kValues) {
      std::string bytes = demoNest_;
      const std::size_t at = field.at(bytes);
      ASSERT_NE(at, std::string::npos) << field.name;
      PutReal(bytes, at, field.real, value);
      if (at == nestfile::header::kDatumX || at == nestfile::header::kDatumY) {
        bytes[nestfile::header::kDatumFlag] = nestfile::header::kDatumFlagValue;
      }
      WriteFileBytes(NestFile(), bytes);
      const double plateX = at == nestfile::header::kPlateX ? static_cast<float>(value) : 1000.0;
      const double plateY = at == nestfile::header::kPlateY ? static_cast<float>(value) : 500.0;
      // The plate's size and a part's place are coordinates of the tape.
      const bool refused = at == nestfile::header::kPlateX || at == nestfile::header::kPlateY ||
                           at == NestRecord(bytes, nestfile::kPlacement) + nestfile::placement::kX;
      OpenShowAndPost(std::string(field.name) + " = " + FormatC("%g", value), plateX, plateY, refused);
    }
  }
}

TEST_F(AbsurdNumbersTest, ComponentFieldsShowTheNumberOrAreRefused) {
  ASSERT_TRUE(Start());
  WriteFileBytes(NestFile(), demoNest_);
  for (const Field& field : kComponentFields) {
    for (const double value : kValues) {
      std::string bytes = demoComponent_;
      const std::size_t at = field.at(bytes);
      ASSERT_NE(at, std::string::npos) << field.name;
      PutReal(bytes, at, field.real, value);
      WriteFileBytes(ComponentFile(), bytes);
      OpenShowAndPost(std::string("component ") + field.name + " = " + FormatC("%g", value));
    }
  }
}

TEST_F(AbsurdNumbersTest, GroupFieldsShowTheNumberOrAreRefused) {
  ASSERT_TRUE(Start());
  WriteFileBytes(NestFile(), NestPlacingTheGroup(demoNest_));
  const std::string group = GroupBytes(demoNest_);
  WriteFileBytes(Job1() / "group" / "CLUSTER.GRP", group);
  OpenShowAndPost("the group as made");
  ASSERT_NE(FindGroupDefinition(CurrentDocument(), "cluster.grp"), nullptr) << "the nest places the group";
  for (const Field& field : kGroupFields) {
    for (const double value : kValues) {
      std::string bytes = group;
      PutReal(bytes, field.at(bytes), field.real, value);
      WriteFileBytes(Job1() / "group" / "CLUSTER.GRP", bytes);
      OpenShowAndPost(std::string("group ") + field.name + " = " + FormatC("%g", value));
    }
  }
}

// The post-processor's settings in the configuration file, each with a
// number no int holds or none at all.
TEST_F(AbsurdNumbersTest, PostProcessorSettingsShowTheNumberOrAreRefused) {
  const char* const keys[] = {"MaxRadius", "ChordHeight", "MaxMove", "PlateClampIncX", "PrePierceRadius",
                              "HeightOnDwell", "ProgIDLen", "PrePierceKerf"};
  const char* const values[] = {"1.7e38", "-1.7e38", "nan", "inf", "2147483648", "-99999999999999999999"};
  const fs::path config = install_.windowsDir() / "dedever32.ini";
  const std::string demoConfig = ReadFileBytes(config);
  ASSERT_EQ(demoConfig.find("[PostProc1]"), std::string::npos);
  ASSERT_TRUE(Start());
  WriteFileBytes(NestFile(), demoNest_);
  OpenAndShow(1000, 500);
  // Each run reads the section afresh.
  for (const char* key : keys) {
    for (const char* value : values) {
      SCOPED_TRACE(std::string(key) + "=" + value);
      WriteFileBytes(config, demoConfig + "\r\n[PostProc1]\r\n" + key + "=" + value + "\r\n");
      PostAndJudge();
    }
  }
}

}  // namespace
}  // namespace korv::testing
