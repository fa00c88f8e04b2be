// The machine kinds the [PostProcessors] entries name, one per dialect.
// Each number is given by its row in
// nest/postproc/dialects/dialect_classes.cpp, which checks that the names
// here agree with it.
#pragma once

namespace korv {

inline constexpr int kBurnyKind = 1;
inline constexpr int kFarleyKind = 2;
inline constexpr int kNce500Kind = 3;
inline constexpr int kNceBurnyKind = 4;
inline constexpr int kLaserKind = 5;
inline constexpr int kNum1060Kind = 6;
inline constexpr int kDigiSafKind = 7;

}  // namespace korv
