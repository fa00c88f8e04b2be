// The filter's window: what its labels show, Terminate in the middle of a
// run, and the same output as without a window.
#include "tapetools/filter/filter_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "tapetools/filter/filter_program.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TestDataPath;

class FilterFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "filter";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "filter");
  }
  void TearDown() override { EXPECT_TRUE(driver_.Failures().empty()); }

  std::vector<std::string> Args(const fs::path& out, std::vector<std::string> more) {
    std::vector<std::string> args = {"-I" + TestDataPath("tapetools/filter/burny.tap").string(),
                                     "-O" + out.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  testing::ScratchInstall dir_{""};
  FormDriver driver_;
};

TEST_F(FilterFormTest, TheLabelsShowTheFilterItsFilesAndOptions) {
  struct Case {
    std::vector<std::string> options;
    const char* title;
    const char* version;
    const char* shown;
  } cases[] = {
      {{"-TWordAddress", "-AY", "-Q7"}, "Word Address, Header/Footer Stripper", "1.00 4-December-1996", " -AY -Q7"},
      {{"-TWORDADDRESS2ESSI"}, "Burny Word Address to ESSI Convertor", "1.00 14-August-2000", "(Default)"},
      // No filter ran: the window keeps its design captions.
      {{"-TNoSuchFilter", "-AY"}, "", "", ""},
  };
  for (const Case& c : cases) {
    FrmFilter form;
    fs::path out = dir_ / "fltr-out.p01";
    auto args = Args(out, c.options);
    RunFilterWithWindow(args, form);
    EXPECT_EQ(form.Caption(), "Vorn Filter");
    EXPECT_EQ(form.fraAbout.Caption(), "About");
    EXPECT_EQ(form.fraParameters.Caption(), "Parameters");
    EXPECT_EQ(form.cmdTerminate.Caption(), "Terminate");
    EXPECT_EQ(form.lblFilterType.Caption(), c.title);
    EXPECT_EQ(form.lblFilterVersion.Caption(), c.version);
    EXPECT_EQ(form.lblOptions.Caption(), c.shown);
    const bool ran = *c.title != 0;
    EXPECT_EQ(form.lblInputFile.Caption(), ran ? args[0].substr(2) : "");
    EXPECT_EQ(form.lblOutputFile.Caption(), ran ? out.string() : "");
    EXPECT_FALSE(form.Loaded());  // the window goes when the filter ends
  }
}

TEST_F(FilterFormTest, TerminateMidRunFailsAndLeavesTheOutputAlone) {
  for (const char* type : {"-TWORDADDRESS", "-TWORDADDRESS2ESSI"}) {
    FrmFilter form;
    fs::path folder = dir_ / type;
    fs::create_directories(folder);
    fs::path out = folder / "fltr-out.p01";
    testing::WriteFileBytes(out, "the older tape\r\n");
    int lines = 0;
    form.OnLine = [&] {
      if (++lines == 3) driver_.Press(form.cmdTerminate);
    };
    int code = RunFilterWithWindow(Args(out, {type}), form);
    EXPECT_EQ(code, kFilterFailed) << type;
    EXPECT_EQ(lines, 3) << type;  // the run stopped at the line Terminate was pressed on
    EXPECT_TRUE(form.TerminatePressed());
    EXPECT_EQ(ReadFileBytes(out), "the older tape\r\n");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"fltr-out.p01"}) << type;
  }
}

TEST_F(FilterFormTest, OutputsAreTheSameWithTheWindow) {
  struct Case {
    std::vector<std::string> options;
    const char* expected;
  } cases[] = {
      {{"-TWordAddress"}, "burny_strip.out"},
      {{"-TWORDADDRESS", "-AY", "-BY", "-CY", "-DY", "-SY"}, "burny_strip_all.out"},
      {{"-AY", "-DY", "-TwordAddress", "-SY"}, "burny_strip_ad.out"},
      {{"-TWORDADDRESS2ESSI"}, "burny_essi.out"},
      {{"-TWordAddress2Essi", "-P4", "-AY", "-DY", "-SY"}, "burny_essi_p4.out"},
  };
  for (const Case& c : cases) {
    FrmFilter form;
    int lines = 0;
    form.OnLine = [&] { ++lines; };
    fs::path out = dir_ / "fltr-out.p01";
    EXPECT_EQ(RunFilterWithWindow(Args(out, c.options), form), kFilterSucceeded) << c.expected;
    EXPECT_GT(lines, 3);
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(TestDataPath(std::string("tapetools/filter/") + c.expected)))
        << c.expected;
  }
}

}  // namespace
}  // namespace korv
