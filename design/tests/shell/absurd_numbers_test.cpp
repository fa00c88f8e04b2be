// Numbers that no int holds, and no number at all, in the fields of a design
// file that the design program shows: the design opened, fitted to the
// window whole and by its selection, and drawn. The test build stops at the
// first conversion of a double to an integer that cannot hold it, so every
// case that runs through is one without; the title shows no wrapped number.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "common/files/design_file_layout.h"
#include "common/model/element.h"
#include "common/resource_ids/command_ids.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/text/c_locale.h"
#include "platform/testing/absurd_numbers.h"

namespace korv::testing {
namespace {

const double kValues[] = {1.7e38, -1.7e38, 2147483648.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

// The first record of an element kind, from the file's header on.
std::size_t FirstRecordOf(const std::string& bytes, int kind) {
  for (std::size_t at = designfile::kHeaderSize; at + designfile::kRecordSize <= bytes.size();
       at += designfile::kRecordSize) {
    std::int16_t recordKind = 0;
    std::memcpy(&recordKind, bytes.data() + at + designfile::kKind, sizeof recordKind);
    if (recordKind == kind) return at;
  }
  return std::string::npos;
}

struct Field {
  const char* name;
  int kind;  // the record's element kind; 0 for the header
  std::size_t offset;
};

// A line block: its segment byte, then distance, two parameters, sine,
// cosine, start and end; a circle block: its arc byte, radius, centre,
// start and end.
const Field kFields[] = {
    {"view left", 0, designfile::kHeaderView},
    {"view right", 0, designfile::kHeaderView + 16},
    {"view top", 0, designfile::kHeaderView + 24},
    {"text size", 0, designfile::kHeaderStyle},
    {"arrow size", 0, designfile::kHeaderStyle + 24},
    {"line distance", kLineKind, designfile::kData + 1},
    {"line start X", kLineKind, designfile::kData + 1 + 40},
    {"line end Y", kLineKind, designfile::kData + 1 + 64},
    {"circle radius", kCircleKind, designfile::kData + 1},
    {"circle centre X", kCircleKind, designfile::kData + 1 + 8},
};

using AbsurdNumbersTest = DesignProgramTest;

TEST_F(AbsurdNumbersTest, DesignFieldsShowWithoutAWrappedNumber) {
  const std::string demo = ReadFileBytes(TestDataPath("demo/c/nest/user/design/parts/geometry/hanger.des"));
  ASSERT_TRUE(Start());
  for (const Field& field : kFields) {
    for (const double value : kValues) {
      SCOPED_TRACE(std::string(field.name) + " = " + FormatC("%g", value));
      std::string bytes = demo;
      const std::size_t record = field.kind == 0 ? 0 : FirstRecordOf(bytes, field.kind);
      ASSERT_NE(record, std::string::npos);
      std::memcpy(bytes.data() + record + field.offset, &value, sizeof value);
      WriteFileBytes(install_.designFolder("parts") / "sweep.des", bytes);
      BeginUiScript();
      CurrentDesign().modified = 0;
      ScriptDialog("SAVEAS", [](HWND dialog) {
        SetDialogItemText(dialog, 140, "sweep.des");
        PressDialogButton(dialog, IDOK);
      });
      Command(kCommandFileOpen);
      for (int command : {kCommandZoomAll, kCommandRefresh, kCommandActivateAll, kCommandZoomActive, kCommandRealSize}) {
        Command(command);
      }
      EXPECT_FALSE(ShowsWrappedNumber(Title())) << Title();
      for (const ShownMessageBox& box : ShownMessageBoxes()) EXPECT_FALSE(ShowsWrappedNumber(box.text)) << box.text;
      for (const std::string& failure : UiScriptFailures()) {
        if (failure.rfind("unexpected message box", 0) != 0) ADD_FAILURE() << failure;
      }
      BeginUiScript();
    }
  }
}

}  // namespace
}  // namespace korv::testing
