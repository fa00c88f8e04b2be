#pragma once
// Where every field of a component file lies: one table for the writer, the
// reader and the component manager's look at a file's header. A component
// file is a row of 50-byte records, each opening with a two-character tag;
// version 3 begins with two header blocks of seven records each, older
// versions with one. Reals are MBF singles (4 bytes) or doubles (8 bytes);
// offsets are from the start of the header block or of the record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv::componentfile {

inline constexpr std::size_t kRecordSize = 50;
inline constexpr std::size_t kHeaderBlockSize = 350;
inline constexpr std::size_t kTagSize = 2;
// The version written; versions -1 to it are read.
inline constexpr std::int16_t kVersion = 3;
inline constexpr std::int16_t kOldestVersion = -1;
// Record numbers count from 1: version 3 has 14 header records, older
// versions 7.
inline constexpr int kHeaderRecords = 14;
inline constexpr int kFirstElementRecord = 15;
inline constexpr int kFirstElementRecordOld = 8;

// Header blocks: records tagged "01" to "07".
inline constexpr int kHeaderBlockRecords = 7;
constexpr std::size_t HeaderRecordAt(int tag) { return static_cast<std::size_t>(tag - 1) * kRecordSize; }
inline std::string HeaderTag(int tag) { return {'0', static_cast<char>('0' + tag)}; }

// Header block 1.
inline constexpr std::size_t kHeaderMark = 2;  // '1'
inline constexpr char kHeaderMarkValue = '1';
inline constexpr std::size_t kHeaderText = 3;
inline constexpr std::size_t kHeaderTextSize = 14;
// Below version 3 the design that defined the component: drive, directory
// and name, each ended by a zero byte within its field.
inline constexpr std::size_t kOldDesignDrive = 17;
inline constexpr std::size_t kOldDesignDriveSize = 3;
inline constexpr std::size_t kOldDesignDirectory = 20;
inline constexpr std::size_t kOldDesignDirectorySize = 13;
inline constexpr std::size_t kOldDesignName = 33;
inline constexpr std::size_t kOldDesignNameSize = 13;
inline constexpr std::size_t kPlateType = 46;  // int16
// A plate type field of two spaces: the component was made for no plate.
inline constexpr std::int16_t kNoPlateType = 0x2020;
inline constexpr std::size_t kElementCount = 48;  // uint16
// The description in two fields of 40 bytes; written padded to 78
// characters, with the two bytes after them zero.
inline constexpr std::size_t kDescription1 = 102;
inline constexpr std::size_t kDescription2 = 152;
inline constexpr std::size_t kDescriptionFieldSize = 40;
inline constexpr std::size_t kDescriptionWritten = 78;
inline constexpr std::size_t kVersionAt = 196;  // int16
inline constexpr std::size_t kUnits = 202;
inline constexpr char kMillimetres = 'M';  // any other units byte: inches
inline constexpr char kInches = 'I';
inline constexpr std::size_t kArea = 203;
inline constexpr std::size_t kPerimeter = 207;
inline constexpr std::size_t kExtents = 252;  // 0, width, 0, height, 0
inline constexpr std::size_t kWidth = 256;
inline constexpr std::size_t kHeight = 264;
// Record numbers as singles: first element, first run's end, minor run's
// start and end, hole section's start and end, line-marked run's start and
// end, then two zeros.
inline constexpr std::size_t kRuns = 302;

// Header block 2 (version 3): the drive, directory and name of the design
// that wrote the file, 51 bytes each with their zero byte, laid one after
// another into the bytes behind the seven tags.
inline constexpr std::size_t kDesignTextSize = 51;

// Element records. A group of records for each component element: its
// lead-in, lead-out and count records (tagged "081"), then its geometry
// records ("09"). The hole section has a header record ("08") for each hole
// set, then hole records ("09").
inline constexpr std::string_view kHeadTag = "08";
inline constexpr std::string_view kLeadRecordTag = "081";
inline constexpr std::string_view kGeometryTag = "09";

// Lead records: the lead-in, then the lead-out.
inline constexpr std::size_t kLeadZeros = 3;  // 8 bytes
inline constexpr std::size_t kLeadType = 11;
inline constexpr std::size_t kLeadFlag = 12;  // lead-in: high type bits; lead-out: extension
inline constexpr std::size_t kLeadFlagZeros = 13;  // 4 bytes
inline constexpr std::size_t kLeadZero = 17;
inline constexpr std::size_t kLeadAngle = 22;
inline constexpr std::size_t kLeadAngleZeros = 26;  // 4 bytes
inline constexpr std::size_t kLeadPoint = 30;  // lead-in: entry; lead-out: end
inline constexpr std::size_t kLeadLength = 38;
inline constexpr std::size_t kLeadOverrun = 42;

// The count record.
inline constexpr std::size_t kCountFirst = 3;
inline constexpr std::size_t kCountSecond = 7;
inline constexpr std::size_t kCountMark = 11;
inline constexpr char kCountMarkValue = 'C';
inline constexpr std::size_t kCountSide = 12;
inline constexpr std::size_t kCountArea = 13;
inline constexpr std::size_t kCountPerimeter = 17;
inline constexpr std::size_t kCountBlank = 21;
inline constexpr std::size_t kCountZeros = 22;  // 8 bytes

// Geometry records.
inline constexpr std::size_t kGeometryX = 2;
inline constexpr std::size_t kGeometryY = 10;
inline constexpr std::size_t kGeometryCode = 18;  // below version 2: the type x 1000 as a double
inline constexpr std::size_t kGeometryZeros = 19;  // 7 bytes
inline constexpr std::size_t kGeometryCentreX = 26;
inline constexpr std::size_t kGeometryCentreY = 34;
inline constexpr std::size_t kGeometryRadius = 42;

// Hole records: a header, then records of three places.
inline constexpr std::size_t kHoleKind = 2;
inline constexpr std::size_t kHoleSizes = 3;  // three singles and a fourth
// A round hole's fourth single is its blind depth (0 through) and its
// corner byte its thread flag: both 0 in files written before them.
inline constexpr std::size_t kHoleFourthSize = 15;
inline constexpr std::size_t kHoleCorner = 19;
inline constexpr std::size_t kHoleZeros = 20;  // 30 bytes
inline constexpr std::size_t kHolePlaces = 2;
inline constexpr std::size_t kHolePlaceSize = 16;  // x and y
inline constexpr int kHolePlacesPerRecord = 3;
// An unused hole place holds this in both of its doubles.
inline constexpr double kUnusedHolePosition = 999999.0;

}  // namespace korv::componentfile
