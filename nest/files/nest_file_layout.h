#pragma once
// The byte layout of nest files and of the legacy group layout: one named
// table, used by both the writer and the reader. All numbers little-endian;
// every real a 4-byte Microsoft Binary Format single, except in the legacy
// group layout. The frame a nest file shares with a group file (header and
// block sizes, versions, marks) and the group file's own fields are laid
// out in common/files/group_file_layout.h.
#include <cstddef>
#include <cstdint>

#include "common/files/group_file_layout.h"

namespace korv::nestfile {

// The entity count words hold the nest's entity count plus this.
inline constexpr std::uint32_t kCountBias = 5;
inline constexpr std::size_t kNameLimit = 50;

// Nest file header.
namespace header {
inline constexpr std::size_t kMark = 0;
inline constexpr std::size_t kCountHigh = 1;     // int16
inline constexpr std::size_t kLooping = 53;
inline constexpr std::size_t kSmallFirst = 54;   // int16
inline constexpr std::size_t kSmallSecond = 56;  // int16
inline constexpr std::size_t kSecondText = 87;
inline constexpr std::size_t kVersionAt = 112;   // int16
inline constexpr std::size_t kMaterial = 114;    // int16
inline constexpr std::size_t kCountLow = 145;    // uint16
inline constexpr std::size_t kUnits = 147;
inline constexpr std::size_t kPlateX = 148;
inline constexpr std::size_t kPlateY = 152;
inline constexpr std::size_t kThickness = 156;
inline constexpr std::size_t kProgramId = 160;
inline constexpr std::size_t kTextSize = 14;
inline constexpr std::size_t kViewLeft = 174;
inline constexpr std::size_t kViewBottom = 178;
inline constexpr std::size_t kViewRight = 182;
inline constexpr std::size_t kViewTop = 186;
inline constexpr std::size_t kDatumFlag = 190;
inline constexpr char kDatumFlagValue = 'D';  // a datum follows
inline constexpr std::size_t kDatumX = 191;
inline constexpr std::size_t kDatumY = 195;
inline constexpr std::size_t kOptions = 199;
// What the writer puts in place of the datum: four spaces read as an IEEE
// single and converted to MBF.
inline constexpr unsigned char kDatumFiller[4] = {0x20, 0x20, 0x20, 0x42};
inline constexpr std::uint8_t kMarkPlateNotFirst = 0x01;
inline constexpr std::uint8_t kTracePlate = 0x02;
inline constexpr std::uint8_t kPrePierce = 0x04;
inline constexpr std::uint8_t kPunchAll = 0x08;
inline constexpr std::uint8_t kPunchPlateFirst = 0x10;
}  // namespace header

// Record codes (low five bits of byte 12) and the flag bits above them.
inline constexpr std::size_t kCodeAt = 12;
inline constexpr std::uint8_t kCodeMask = 0x1F;
inline constexpr std::uint8_t kEnslavedBit = 0x20;
inline constexpr std::uint8_t kArchivedBit = 0x40;
inline constexpr std::uint8_t kMirroredBit = 0x80;

enum Code : std::uint8_t {
  kPlacement = 1,
  kGroupComponentPlacement = 2,
  kText = 3,
  kStop = 5,
  kStart = 6,
  kMove = 7,
  kLeadInOverride = 10,
  kHeadSpacing = 11,
  kLeadOutOverride = 12,
  kLineDimension = 13,
  kRadiusDimension = 14,
  kAngleDimension = 15,
  kDiameterDimension = 16,
  kDimensionSettings = 17,
  kNestOptions = 18,
  kSkeleton = 19,
};

// Placement records (codes 1 and 2).
namespace placement {
inline constexpr std::size_t kX = 0;
inline constexpr std::size_t kY = 4;
inline constexpr std::size_t kAngle = 8;
inline constexpr std::size_t kName = 13;
inline constexpr std::size_t kNameSize = 12;
inline constexpr std::size_t kContinuations = 25;
}  // namespace placement

// Text record (code 3).
namespace text {
inline constexpr std::size_t kX = 0;
inline constexpr std::size_t kY = 4;
inline constexpr std::size_t kAngle = 8;
inline constexpr std::size_t kHeight = 13;
inline constexpr std::size_t kBlocks = 17;  // int16
// The oldest layout (version -1).
inline constexpr std::size_t kOldSizeCode = 13;
inline constexpr std::size_t kOldText = 19;
inline constexpr std::size_t kOldTextSize = 10;
}  // namespace text

// Markers (codes 5, 6), head spacing (11) and moves (7).
namespace marker {
inline constexpr std::size_t kX = 0;
inline constexpr std::size_t kY = 4;
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kSpacingSecond = 8;
inline constexpr std::size_t kSpacingFirst = 13;
inline constexpr std::size_t kMoveZero = 8;  // a move's single 0
inline constexpr std::size_t kFeed = 13;
}  // namespace marker

// Lead overrides (codes 10 and 12).
namespace lead {
inline constexpr std::size_t kX = 0;
inline constexpr std::size_t kY = 4;
inline constexpr std::size_t kLength = 8;
inline constexpr std::size_t kKind = 13;  // 16-bit kind word
inline constexpr std::size_t kAngle = 15;
inline constexpr std::size_t kDirection = 19;  // lead-in
inline constexpr std::size_t kOverrun = 19;    // lead-out
}  // namespace lead

// Dimension records (codes 13 to 16): the offsets of a block's cells.
inline constexpr std::size_t kDimensionCells[5] = {0, 4, 8, 13, 17};
// Which of the dimension's values (1 to 10, in the order of
// DimensionValuesOf) stands in each cell of the two blocks of codes 13 to
// 16: 0 for zero, -1 for its text width in pixels.
inline constexpr int kDimensionLayout[4][2][5] = {
    {{1, 2, 3, 4, 8}, {5, 6, 7, 0, 9}},   // line
    {{1, 2, 3, 4, 6}, {5, -1, 0, 0, 7}},  // radius
    {{1, 2, 3, 4, 9}, {5, 6, 7, 8, 10}},  // angle
    {{1, 2, 3, 4, 6}, {5, -1, 0, 0, 7}},  // diameter
};

// Dimension settings (code 17).
namespace dimset {
inline constexpr std::size_t kTextSize = 0;
inline constexpr std::size_t kArrowSize = 4;
inline constexpr std::size_t kArrowAngle = 8;
inline constexpr std::size_t kLeaderOffset = 13;
inline constexpr std::size_t kLeaderExtension = 17;
inline constexpr std::size_t kDecimals = 21;  // int16
}  // namespace dimset

// Nest options (code 18).
namespace options {
inline constexpr std::size_t kShowRapids = 0;
inline constexpr std::size_t kShowOrder = 1;
inline constexpr std::size_t kShowDirection = 2;
inline constexpr std::size_t kArrowSize = 3;
inline constexpr std::size_t kArrowAngle = 7;
inline constexpr std::size_t kArrowChoice = 13;  // int16
inline constexpr std::size_t kPlaces = 15;       // int16
inline constexpr std::size_t kArrowHead = 17;    // int16
inline constexpr std::size_t kClearance = 19;
inline constexpr std::size_t kAddKerf = 23;
inline constexpr std::size_t kDynamicCheck = 24;
inline constexpr std::size_t kNozzle = 25;
}  // namespace options

// Skeleton parameters (code 19).
namespace skeleton {
inline constexpr std::size_t kExternal = 0;
inline constexpr std::size_t kInternal = 4;
inline constexpr std::size_t kMinimum = 8;
inline constexpr std::size_t kHorizontalFlags = 13;
inline constexpr std::size_t kHorizontalQuantity = 14;  // int16
inline constexpr std::size_t kHorizontalSize = 16;
inline constexpr std::size_t kVerticalFlags = 20;
inline constexpr std::size_t kVerticalQuantity = 21;  // int16
inline constexpr std::size_t kVerticalSize = 23;
}  // namespace skeleton

// The legacy group layout read for code-2 placements.
namespace legacy {
inline constexpr std::size_t kHeaderSize = 250;
inline constexpr std::size_t kRecordSize = 50;
inline constexpr std::size_t kText = 1;
inline constexpr std::size_t kTextSize = 14;
inline constexpr std::size_t kValueA = 15;
inline constexpr std::size_t kValueB = 19;
inline constexpr std::size_t kUnits = 27;
inline constexpr std::size_t kMinX = 150;  // MBF singles
inline constexpr std::size_t kMaxX = 154;
inline constexpr std::size_t kMinY = 158;
inline constexpr std::size_t kMaxY = 162;
inline constexpr std::size_t kFirstRunStart = 204;
inline constexpr std::size_t kFirstRunCount = 206;
inline constexpr std::size_t kSecondRunStart = 208;
inline constexpr std::size_t kSecondRunCount = 210;
inline constexpr std::size_t kX = 0;
inline constexpr std::size_t kY = 8;
inline constexpr std::size_t kPathCode = 16;
inline constexpr std::size_t kCentreX = 24;
inline constexpr std::size_t kCentreY = 32;
inline constexpr std::size_t kRadius = 40;
inline constexpr std::size_t kDirection = 48;
// Path codes (the stored value is the code x 1000) and direction letters.
inline constexpr int kPathEnd = 1;
inline constexpr int kPathLine = 2;
inline constexpr int kPathArc = 3;
inline constexpr char kAnticlockwise = 'A';
inline constexpr char kClockwise = 'C';
}  // namespace legacy

}  // namespace korv::nestfile
