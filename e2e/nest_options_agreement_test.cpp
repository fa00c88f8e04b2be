// The system manager and the nesting program read one stored nestuser.ini:
// what the system manager shows must be what the nesting program acts on,
// key by key, whatever text a hand edit left there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "sysman/core/nest_options.h"
#include "tables/nest_option_keys.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

// Each test leaves some state of nestuser.ini on disk, reads it through both programs' own readers
// and compares the two results by key, so neither reader is ever checked against a parser written
// here.
class NestOptionsAgreementTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(file_.parent_path()); }

  NestOptions SystemManagerReads() const { return ReadNestOptions(folder_); }
  // ReadUserSettings fills a struct that already holds its defaults, and it takes the host path
  // where the system manager's reader takes the drive-letter folder.
  UserSettings NestingProgramReads() const {
    UserSettings user;
    ReadUserSettings(user, file_);
    return user;
  }
  // Each option's value as the system manager holds it and as the nesting
  // program holds it, by the option's key.
  struct Fields {
    std::string_view key;
    // Both getters widen to double so that one comparison serves flags and the thickness alike.
    double (*sysman)(const NestOptions&);
    double (*user)(const UserSettings&);
  };
  // The system manager's flags are reduced to 0 or 1 here, so a flag held as 2 compares as 1. The
  // thickness is narrowed on the nesting side because a value such as 1E-05 differs between float
  // and double.
  static constexpr Fields kFields[] = {
      {tables::kAllowKerfProgKey.key, [](const NestOptions& o) -> double { return o.AllowKerfProg != 0; },
       [](const UserSettings& u) -> double { return u.Nest.AllowKerfProg; }},
      {tables::kNestCheckKey.key, [](const NestOptions& o) -> double { return o.NestCheck != 0; },
       [](const UserSettings& u) -> double { return u.Nest.NestCheck; }},
      {tables::kTracePlateOutlineKey.key, [](const NestOptions& o) -> double { return o.TracePlateOutline != 0; },
       [](const UserSettings& u) -> double { return u.Nest.TracePlateOutline; }},
      {tables::kPrePiercingEnabledKey.key, [](const NestOptions& o) -> double { return o.PrePiercingEnabled != 0; },
       [](const UserSettings& u) -> double { return u.Nest.PrePiercingEnabled; }},
      // The system manager holds the thickness in single precision.
      {tables::kPrePiercingThicknessKey.key, [](const NestOptions& o) -> double { return o.PrePiercingThickness; },
       [](const UserSettings& u) -> double { return static_cast<float>(u.Nest.PrePiercingThickness); }},
  };
  static const Fields* FieldsOf(std::string_view key) {
    for (const Fields& f : kFields) {
      if (f.key == key) return &f;
    }
    return nullptr;
  }

  // The walk follows kNestOptionKeys and not kFields, so an option added to that table without
  // getters here fails. ASSERT_NE leaves only this function: the later keys go uncompared and the
  // calling test carries on.
  void ExpectBothRead(const NestOptions& sysman, const UserSettings& user) const {
    for (const tables::NestOptionKey& row : tables::kNestOptionKeys) {
      SCOPED_TRACE(row.key);
      const Fields* fields = FieldsOf(row.key);
      ASSERT_NE(fields, nullptr) << "no fields of the option in kFields";
      // EXPECT_EQ uses ==, so a NaN held by both sides would still fail; the stored text "nan" has
      // to read as an ordinary number.
      EXPECT_EQ(fields->sysman(sysman), fields->user(user));
    }
  }

  testing::ScratchInstall install_;
  const std::string folder_ = "c:\\vendrake\\network\\user1";
  // Names the same file as folder_, in host form, so the two must change together. It is
  // initialised from install_, which therefore has to be declared above it.
  const std::filesystem::path file_ = install_.Drive('c') / "vendrake" / "network" / "user1" / "nestuser.ini";
};

TEST_F(NestOptionsAgreementTest, AHandEditedFileReadsAlikeOnBothSides) {
  WriteFileBytes(file_, ReadFileBytes(TestDataPath("tables/nest_options/nestuser.ini")));
  const NestOptions sysman = SystemManagerReads();
  const UserSettings user = NestingProgramReads();
  ExpectBothRead(sysman, user);
  // Agreement alone would also pass if both readers were wrong in the same way, so the expected
  // values are pinned as well. Cutting 0.5 to an integer would give 0 here.
  EXPECT_EQ(sysman.AllowKerfProg, 1) << "0.5 is not 0";
  EXPECT_EQ(sysman.NestCheck, 1) << "a quoted blank before the 1";
  EXPECT_EQ(sysman.TracePlateOutline, 0) << "an empty value";
  EXPECT_EQ(sysman.PrePiercingEnabled, 0) << "a missing key reads its default";
  EXPECT_EQ(sysman.PrePiercingThickness, 100.0f) << "the exponent form the system manager writes";
}

TEST_F(NestOptionsAgreementTest, EveryTextReadsAlikeUnderEveryKey) {
  // Quotes keep the blanks in front of a value, which the file would trim.
  const char* const texts[] = {"", "0", "1", "2", "-1", "+3", "\" 5\"", "\"\t7\"", "12.5", ".5", "0.5", "-0.5",
                               "-0", "5.", "1,5", "1E+07", "1E-05", "1e2", "2e", "0e5", "1e-400", "12abc", "10mm",
                               "abc", "- 5", ".", "0x10", "inf", "nan", "99999999999999999999"};
  for (const char* text : texts) {
    SCOPED_TRACE(std::string("stored ") + text);
    std::string ini = "[Nest]\r\n";
    for (const tables::NestOptionKey& row : tables::kNestOptionKeys) {
      // One text goes under all the keys, so flags also meet exponents and the thickness meets
      // words: "1e2" gives NestCheck=1e2 and PrePiercingThickness=1e2.
      ini += std::string(row.key) + "=" + text + "\r\n";
    }
    WriteFileBytes(file_, ini);
    ExpectBothRead(SystemManagerReads(), NestingProgramReads());
  }
}

TEST_F(NestOptionsAgreementTest, BothStartFromTheSameDefaults) {
  ExpectBothRead(NestOptions{}, UserSettings{});
  // This test writes no nestuser.ini, so reading without the file must agree just as the untouched
  // structs do.
  ExpectBothRead(SystemManagerReads(), NestingProgramReads());
}

}  // namespace
}  // namespace korv
