// The lead-in (67 bytes) and lead-out (74 bytes) records as component
// elements and placed instances keep them: byte-packed, little-endian, the
// points and lengths as 8-byte doubles.
#pragma once

#include <string>
#include <string_view>

#include "common/model/element.h"

namespace korv {

inline constexpr std::size_t kLeadInRecordSize = 67;
inline constexpr std::size_t kLeadOutRecordSize = 74;

// Type-word bits of the lead-in record above the type byte.
inline constexpr std::uint16_t kLeadInExtensionBit = 0x0100;
inline constexpr std::uint16_t kLeadInLowPowerPierceBit = 0x0200;
inline constexpr std::uint16_t kLeadInLowPowerCutBit = 0x0400;

std::string PackLeadIn(const LeadInRecord& record);
std::string PackLeadOut(const LeadOutRecord& record);
// False (record untouched) when `bytes` is not exactly one record long.
bool UnpackLeadIn(std::string_view bytes, LeadInRecord& record);
bool UnpackLeadOut(std::string_view bytes, LeadOutRecord& record);

}  // namespace korv
