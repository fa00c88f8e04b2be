#pragma once
// The frame a nest file and a group file share, a 203-byte header and then
// 29-byte blocks, and the group file's own fields: its header and its path
// segment records. All numbers little-endian, reals 4-byte Microsoft Binary
// Format singles. It lies below the nesting program because the component
// manager of both CAD programs reads a group's plate type and description;
// the nest file's own header and records are laid out in
// nest/files/nest_file_layout.h.
#include <cstddef>
#include <cstdint>

namespace korv::nestfile {

inline constexpr std::size_t kHeaderSize = 203;
inline constexpr std::size_t kBlockSize = 29;
// The version written; versions from the oldest to it are read.
inline constexpr std::int16_t kVersion = 5;
inline constexpr std::int16_t kOldestVersion = -1;
// Both headers open with this mark, and say their lengths are millimetres.
inline constexpr char kMarkValue = '1';
inline constexpr char kMillimetres = 'M';

// Group file header (zero-filled).
namespace group {
inline constexpr std::size_t kMark = 0;
inline constexpr std::size_t kVersionAt = 1;     // int16
inline constexpr std::size_t kMaterial = 3;      // int16, the plate type
inline constexpr std::size_t kUnits = 5;
inline constexpr std::size_t kCustomPath = 6;
inline constexpr std::size_t kMembers = 7;       // int32
inline constexpr std::size_t kSegments = 11;     // int32
inline constexpr std::size_t kKerfWidth = 15;
// At most 79 characters and a zero byte.
inline constexpr std::size_t kDescription = 29;
inline constexpr std::size_t kDescriptionSize = 80;
// Path segment records (space-filled).
inline constexpr std::size_t kStartX = 0;
inline constexpr std::size_t kStartY = 4;
inline constexpr std::size_t kEndX = 8;
inline constexpr std::size_t kEndY = 12;
inline constexpr std::size_t kCentreX = 16;
inline constexpr std::size_t kCentreY = 20;
inline constexpr std::size_t kType = 24;
inline constexpr std::size_t kFlags = 25;
inline constexpr std::size_t kLead = 26;
inline constexpr std::size_t kKerfSide = 27;
inline constexpr std::size_t kDirection = 28;
inline constexpr std::uint8_t kLineSegment = 2;
inline constexpr std::uint8_t kArcSegment = 3;
inline constexpr std::uint8_t kFeedBit = 0x01;
inline constexpr std::uint8_t kLowPowerPierceBit = 0x02;
inline constexpr std::uint8_t kLowPowerCutBit = 0x04;
}  // namespace group

}  // namespace korv::nestfile
