#pragma once
// Where every field of a design geometry file lies: one table for its writer
// and its reader. Version 4 is written: a 266-byte header, then 138-byte
// records, each starting with the same head, its kind data at kData.
// Versions 1 to 3 (the legacy layout below) are read as well. Offsets are
// from the start of the header or of a record; numbers little-endian.
#include <cstddef>
#include <cstdint>

#include "common/component/lead_records.h"

namespace korv::designfile {

inline constexpr std::int16_t kVersion = 4;
inline constexpr std::size_t kHeaderSize = 266;
inline constexpr std::size_t kRecordSize = 138;

// The header (the view, units, version and dimension style lie at the same
// offsets in the older headers too). Its first bytes, zero in files that
// know no plate, hold the plate the design was drawn for: its thickness
// and its material grade (six characters and a NUL).
inline constexpr std::size_t kHeaderPlateThickness = 0;
inline constexpr std::size_t kHeaderPlateGrade = 8;
inline constexpr std::size_t kHeaderPlateGradeSize = 7;
inline constexpr std::size_t kHeaderFirst = 23;
inline constexpr std::size_t kHeaderLast = 27;
inline constexpr std::size_t kHeaderCount = 31;
inline constexpr std::size_t kHeaderView = 35;  // left, bottom, right, top
inline constexpr std::size_t kHeaderUnits = 67;
inline constexpr std::size_t kHeaderVersion = 69;
inline constexpr std::size_t kHeaderStyle = 71;  // text size, leader offset and extension, arrow size and angle
inline constexpr std::size_t kHeaderDecimals = 111;
inline constexpr std::size_t kHeaderDrive = 113;
inline constexpr std::size_t kHeaderDirectory = 164;
inline constexpr std::size_t kHeaderName = 215;
inline constexpr std::size_t kHeaderTextSize = 51;  // drive, directory and name, NUL-padded

// The head of every record.
inline constexpr std::size_t kKind = 0;
inline constexpr std::size_t kNumber = 2;
inline constexpr std::size_t kNext = 6;
inline constexpr std::size_t kPrev = 10;
inline constexpr std::size_t kUseCount = 14;
inline constexpr std::size_t kHidden = 18;
inline constexpr std::size_t kData = 20;

// Profile elements.
inline constexpr std::size_t kElemBase = 20;
inline constexpr std::size_t kElemDirection = 24;
inline constexpr std::size_t kElemDestination = 25;
inline constexpr std::size_t kElemCornerSize = 41;
inline constexpr std::size_t kElemPreCut = 51;

// Profiles.
inline constexpr std::size_t kProfileFirst = 20;
inline constexpr std::size_t kProfileLast = 24;
inline constexpr std::size_t kProfileUsers = 28;
inline constexpr std::size_t kProfileCount = 32;
inline constexpr std::size_t kProfileFlags = 36;
inline constexpr std::size_t kProfileMeasures = 37;  // box, start, joints, area, perimeter

// Component descriptions.
inline constexpr std::size_t kDescText = 20;
inline constexpr std::size_t kDescTextSize = 101;
inline constexpr std::size_t kDescFlag = 121;
inline constexpr std::size_t kDescDatum = 122;

// Component elements, and the lead-out record (kind 24) that follows each
// one but a hole set's.
inline constexpr int kLeadOutRecordKind = 24;
inline constexpr std::size_t kCmpElemTarget = 20;
inline constexpr std::size_t kCmpElemRole = 24;
inline constexpr std::size_t kCmpElemLeadIn = 25;
inline constexpr std::size_t kCmpElemSense = kCmpElemLeadIn + kLeadInRecordSize;
inline constexpr std::size_t kLeadOut = 20;

// Components: two records of the same head.
inline constexpr std::size_t kCmpDrive = 20;
inline constexpr std::size_t kCmpDirectory = 71;
inline constexpr std::size_t kCmpTextSize = 51;
inline constexpr std::size_t kCmpFirst = 122;
inline constexpr std::size_t kCmpLast = 126;
inline constexpr std::size_t kCmpCount = 130;
inline constexpr std::size_t kCmpDescription = 134;
inline constexpr std::size_t kCmpName = 20;
inline constexpr std::size_t kCmpHeaderText = 71;
inline constexpr std::size_t kCmpHeaderTextSize = 15;
inline constexpr std::size_t kCmpMeasures = 86;  // box, area, perimeter, plate type

// Texts: the head record, then the text in whole records.
inline constexpr std::size_t kTextPieces = 20;
inline constexpr std::size_t kTextPosition = 22;  // position, angle, height

// Hole sets and their holes.
inline constexpr std::size_t kSetBasePoint = 20;
inline constexpr std::size_t kSetKind = 36;
inline constexpr std::size_t kSetParams = 37;
inline constexpr std::size_t kSetHoleKind = 58;
inline constexpr std::size_t kSetHoleParams = 59;
inline constexpr std::size_t kSetUsers = 77;
inline constexpr std::size_t kSetFirst = 81;
inline constexpr std::size_t kSetLast = 85;
inline constexpr std::size_t kSetExcluded = 89;
inline constexpr std::size_t kHolePosition = 20;
inline constexpr std::size_t kHoleGeometryKind = 36;
inline constexpr std::size_t kHoleGeometry = 37;
// Written in bytes the first version 4 files left zero, so those read as a
// through hole and a hole of no file line: a round hole's blind depth
// (float, 0 through) after the excluded list, and the line of the file a
// hole was read from (int32) after the largest geometry.
inline constexpr std::size_t kSetRoundDepth = 121;
inline constexpr std::size_t kHoleSourceLine = 94;

// Versions 1 to 3: a 133-byte header and 118-byte records whose numbers
// and links are 16 bits (-1 for none). The header keeps the view, units,
// version and dimension style where version 4 has them.
namespace legacy {
inline constexpr std::int16_t kFirstVersion = 1;
inline constexpr std::int16_t kLastVersion = 3;
inline constexpr std::size_t kHeaderSize = 133;
inline constexpr std::size_t kRecordSize = 118;
inline constexpr std::size_t kHeaderFirst = 29;
inline constexpr std::size_t kHeaderLast = 31;
inline constexpr std::size_t kHeaderCount = 33;

// The head: kind, counts and flags first, number and links at the end.
inline constexpr std::size_t kKind = 0;  // 8 bits
inline constexpr std::size_t kUseCount = 1;
inline constexpr std::size_t kHidden = 3;
inline constexpr std::size_t kData = 5;
inline constexpr std::size_t kNumber = 112;
inline constexpr std::size_t kNext = 114;
inline constexpr std::size_t kPrev = 116;

// Profile elements.
inline constexpr std::size_t kElemBase = 5;
inline constexpr std::size_t kElemDirection = 7;
inline constexpr std::size_t kElemDestination = 8;
inline constexpr std::size_t kElemCornerSize = 24;
inline constexpr std::size_t kElemPreCut = 34;

// Profiles.
inline constexpr std::size_t kProfileFirst = 5;
inline constexpr std::size_t kProfileLast = 7;
inline constexpr std::size_t kProfileUsers = 9;
inline constexpr std::size_t kProfileCount = 11;
inline constexpr std::size_t kProfileFlags = 13;
inline constexpr std::size_t kProfileMeasures = 14;

// Components: one record. From version 2 a description link follows the
// element links; the count and then the measures follow that.
inline constexpr std::size_t kCmpDrive = 5;
inline constexpr std::size_t kCmpDriveSize = 3;
inline constexpr std::size_t kCmpDirectory = 8;
inline constexpr std::size_t kCmpDirectorySize = 13;
inline constexpr std::size_t kCmpName = 21;
inline constexpr std::size_t kCmpNameSize = 28;
inline constexpr std::size_t kCmpFirst = 49;
inline constexpr std::size_t kCmpLast = 51;
inline constexpr std::size_t kCmpDescription = 53;  // version 2 on
inline constexpr std::int16_t kCmpDescriptionVersion = 2;
inline constexpr std::size_t kCmpCountVersion1 = 53;
inline constexpr std::size_t kCmpCount = 55;

// Component elements; from version 2 a lead-out record follows each one
// but a hole set's.
inline constexpr std::size_t kCmpElemTarget = 5;
inline constexpr std::size_t kCmpElemRole = 7;
inline constexpr std::size_t kCmpElemLeadIn = 8;
inline constexpr std::int16_t kLeadOutVersion = 2;
inline constexpr std::size_t kLeadOut = 5;

// Texts.
inline constexpr std::size_t kTextPieces = 5;
inline constexpr std::size_t kTextPosition = 7;

// Component descriptions.
inline constexpr std::size_t kDescText = 5;
inline constexpr std::size_t kDescTextSize = 90;
inline constexpr std::size_t kDescFlag = 95;
inline constexpr std::size_t kDescDatum = 96;

// Hole sets: the set parameters and hole parameters in their own field
// order; holes keep version 4's fields, kData earlier.
inline constexpr std::size_t kSetBasePoint = 5;
inline constexpr std::size_t kSetKind = 21;
inline constexpr std::size_t kSetParams = 22;
inline constexpr std::size_t kSetGridOrigin = 42;
inline constexpr std::size_t kSetHoleKind = 43;
inline constexpr std::size_t kSetHoleParams = 44;
inline constexpr std::size_t kSetExcluded = 62;  // 16 of 16 bits
inline constexpr std::size_t kSetUsers = 106;
inline constexpr std::size_t kSetFirst = 108;
inline constexpr std::size_t kSetLast = 110;
}  // namespace legacy

}  // namespace korv::designfile
