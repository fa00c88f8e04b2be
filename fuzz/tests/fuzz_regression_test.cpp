// Replays every kept fuzz input (the seeds and the inputs that once found a
// fault) through its target: none may crash, hang or fail a check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_targets.h"

namespace korv::fuzz {
namespace {

class FuzzInputs : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzInputs, EveryKeptInputRunsCleanly) {
  const std::filesystem::path folder = std::filesystem::path(KORV_FUZZ_INPUTS) / GetParam().name;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GetParam().run(bytes);
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "no kept inputs in " << folder;
}

// Inputs kept in a folder that names no target would never be replayed: a
// target dropped from its list (a machine type's row, say) fails here.
TEST(FuzzInputFolders, EachFolderNamesATarget) {
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KORV_FUZZ_INPUTS)) {
    if (!entry.is_directory()) continue;
    const std::string name = entry.path().filename().string();
#ifndef KORV_FUZZ_NEST_FILES
    if (name == "nest_file" || name == "group_file") continue;  // built only with the nest files
#endif
    EXPECT_NE(FindFuzzTarget(name), nullptr) << name;
    ++folders;
  }
  EXPECT_GT(folders, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(AllFuzzTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korv::fuzz
