#pragma once
// The user's nesting options, in section Nest of the user's nestuser.ini:
// the system manager edits them for each user and the nesting program reads
// them. Each key is one row here: its name, the text a missing key reads as
// and its type, which says how a stored text reads (ReadNestOption,
// tables/nest_option_value.h). Both families read every key through that
// row, so one stored text means one value to both.
#include <string_view>

namespace korv::tables {

enum class NestOptionType {
  // On (1) when the number its text starts with is not 0: "2", "-1" and
  // "0.5" are on; "0", "abc" and an empty text are off.
  kSwitch,
  // A decimal number in the C locale, a negative one read as 0.
  kNumber,
};

struct NestOptionKey {
  std::string_view key;
  std::string_view defaultValue;
  NestOptionType type;
};

inline constexpr std::string_view kNestOptionSection = "Nest";

inline constexpr NestOptionKey kAllowKerfProgKey{"AllowKerfProg", "0", NestOptionType::kSwitch};
inline constexpr NestOptionKey kNestCheckKey{"NestCheck", "0", NestOptionType::kSwitch};
inline constexpr NestOptionKey kTracePlateOutlineKey{"TracePlateOutline", "0", NestOptionType::kSwitch};
inline constexpr NestOptionKey kPrePiercingEnabledKey{"PrePiercingEnabled", "0", NestOptionType::kSwitch};
inline constexpr NestOptionKey kPrePiercingThicknessKey{"PrePiercingThickness", "50", NestOptionType::kNumber};

// Every row above, for what walks all the options (the tests that hold both
// families to one reading of each key).
inline constexpr NestOptionKey kNestOptionKeys[] = {kAllowKerfProgKey, kNestCheckKey, kTracePlateOutlineKey,
                                                    kPrePiercingEnabledKey, kPrePiercingThicknessKey};

}  // namespace korv::tables
