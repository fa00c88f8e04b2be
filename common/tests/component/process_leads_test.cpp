#include "common/component/process_leads.h"

#include <gtest/gtest.h>

#include "common/component/lead_records.h"

namespace korv {
namespace {

struct ProcessCase {
  const char* name;
  std::uint16_t leadInType;
  std::int32_t leadInExtension;
  std::int32_t lowPowerPierce;
  std::int32_t lowPowerCut;
  std::uint16_t leadOutType;
  std::int32_t leadOutExtension;
  // Expected
  std::uint16_t inType;
  double inAngle;
  double outLength;
  double outAngle;
  std::uint8_t outExtension;
};

// The process always carries lengths 10 (in) and 7 (out), angles 0.5 (in)
// and 0.25 (out) and overrun 3, so each row shows which of them a type keeps.
const ProcessCase kCases[] = {
    {"LineInLineOut", kLeadInLine, 0, 0, 0, kLeadOutLine, 0, kLeadInLine, 0.5, 7.0, 0.25, 0},
    {"FlagsPackedAboveTypeByte", kLeadInLine, 1, 1, 1, kLeadOutLine, 1, 0x0700 | kLeadInLine, 0.5, 7.0, 0.25, 1},
    {"OnlyLowPowerCut", kLeadInLine, 0, 0, 1, kLeadOutLine, 0, 0x0400 | kLeadInLine, 0.5, 7.0, 0.25, 0},
    {"ArcInHasNoAngle", kLeadInArc, 1, 0, 0, kLeadOutLine, 0, 0x0100 | kLeadInArc, 0.0, 7.0, 0.25, 0},
    {"HalfArcInHasNoAngle", kLeadInA180, 0, 1, 0, kLeadOutLine, 0, 0x0200 | kLeadInA180, 0.0, 7.0, 0.25, 0},
    // Only the low byte of the process type is the lead kind: stray high
    // bits neither reach the record nor hide an arc.
    {"HighBitsOfProcessTypeIgnored", 0x0300 | kLeadInArc, 0, 0, 0, kLeadOutLine, 0, kLeadInArc, 0.0, 7.0, 0.25, 0},
    {"NoneOutHasNoLengthOrAngle", kLeadInLine, 0, 0, 0, kLeadOutNone, 1, kLeadInLine, 0.5, 0.0, 0.0, 1},
    {"ArcOutHasNoAngle", kLeadInLine, 0, 0, 0, kLeadOutArc, 0, kLeadInLine, 0.5, 7.0, 0.0, 0},
    {"HalfArcOutHasNoAngle", kLeadInLine, 0, 0, 0, kLeadOutA180, 0, kLeadInLine, 0.5, 7.0, 0.0, 0},
    {"AnyNonZeroExtensionIsOne", kLeadInLine, 5, 0, 0, kLeadOutLine, -2, 0x0100 | kLeadInLine, 0.5, 7.0, 0.25, 1},
};

ProcessParameters ProcessOf(const ProcessCase& c) {
  ProcessParameters p;
  p.leadInType = c.leadInType;
  p.leadInExtension = c.leadInExtension;
  p.lowPowerPierce = c.lowPowerPierce;
  p.lowPowerCut = c.lowPowerCut;
  p.leadOutType = c.leadOutType;
  p.leadOutExtension = c.leadOutExtension;
  p.leadInLength = 10.0;
  p.leadInAngle = 0.5;
  p.leadOutLength = 7.0;
  p.leadOutAngle = 0.25;
  p.leadOutOverrun = 3.0;
  p.majorDirection = -1;
  return p;
}

TEST(ProcessLeadsTest, RecordsFromProcess) {
  for (const ProcessCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const LeadRecords r = LeadRecordsFromProcess(ProcessOf(c));
    EXPECT_EQ(r.in.type, c.inType);
    EXPECT_EQ(r.in.length, 10.0);
    EXPECT_EQ(r.in.angle, c.inAngle);
    EXPECT_EQ(r.out.type, c.leadOutType & 0xFF);
    EXPECT_EQ(r.out.extension, c.outExtension);
    EXPECT_EQ(r.out.length, c.outLength);
    EXPECT_EQ(r.out.angle, c.outAngle);
    EXPECT_EQ(r.out.overrun, 3.0);
    // Where the lead goes and on which side is the caller's: the records
    // come with no points and no side, so nothing of an earlier lead stays.
    LeadInRecord bareIn{};
    bareIn.type = r.in.type;
    bareIn.length = r.in.length;
    bareIn.angle = r.in.angle;
    EXPECT_EQ(PackLeadIn(r.in), PackLeadIn(bareIn));
    LeadOutRecord bare{};
    bare.type = r.out.type;
    bare.extension = r.out.extension;
    bare.length = r.out.length;
    bare.angle = r.out.angle;
    bare.overrun = r.out.overrun;
    EXPECT_EQ(PackLeadOut(r.out), PackLeadOut(bare));
  }
}

// Reading the records back gives the process values they carry: the lead
// kind, each flag from its own bit, the lengths and angles as stored.
TEST(ProcessLeadsTest, ProcessReadBackFromRecords) {
  for (const ProcessCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const ProcessParameters p = ProcessOf(c);
    ProcessParameters back;
    back.majorDirection = 1;
    LoadProcessFromLeadRecords(back, LeadRecordsFromProcess(p).in, LeadRecordsFromProcess(p).out);
    EXPECT_EQ(back.leadInType, c.inType & 0xFF);
    EXPECT_EQ(back.leadInExtension, p.leadInExtension != 0 ? 1 : 0);
    EXPECT_EQ(back.lowPowerPierce, p.lowPowerPierce);
    EXPECT_EQ(back.lowPowerCut, p.lowPowerCut);
    EXPECT_EQ(back.leadInLength, 10.0);
    EXPECT_EQ(back.leadInAngle, c.inAngle);
    EXPECT_EQ(back.leadOutType, c.leadOutType);
    EXPECT_EQ(back.leadOutExtension, c.outExtension);
    EXPECT_EQ(back.leadOutLength, c.outLength);
    EXPECT_EQ(back.leadOutAngle, c.outAngle);
    EXPECT_EQ(back.leadOutOverrun, 3.0);
    // The direction is the caller's to set from the lead-in side.
    EXPECT_EQ(back.majorDirection, 1);
  }
}

}  // namespace
}  // namespace korv
