#include "common/settings/program_id_rules.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

// The refusal keeps its documented first line and tells, on the next, what
// the machine takes: enough to type an ID that fits.
TEST(ProgramIdRulesTest, TheRefusalNamesTheMachinesRule) {
  struct Case {
    const char* machine;
    int maxLength;
    bool digitsOnly;
    const char* text;
  };
  const Case cases[] = {
      {"NUM1060", 4, true, "Invalid Program ID\nNUM1060 takes a program ID of 1 to 4 digits."},
      {"Laser 2", 8, false, "Invalid Program ID\nLaser 2 takes a program ID of 1 to 8 letters, digits or \"-\"."},
      {"Punch", 1, true, "Invalid Program ID\nPunch takes a program ID of 1 digit."},
      {"Punch", 1, false, "Invalid Program ID\nPunch takes a program ID of 1 letter, digit or \"-\"."},
      {"", 8, true, "Invalid Program ID\nThis machine takes a program ID of 1 to 8 digits."},
      {"Burny", 0, true, "Invalid Program ID\nBurny takes no program ID: its ProgIDLen setting is 0."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InvalidProgIdMessage(c.machine, c.maxLength, c.digitsOnly), c.text) << c.machine << " " << c.maxLength;
  }
}

}  // namespace
}  // namespace korv
