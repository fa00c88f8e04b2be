// The settings that steer profile building: one copy per program run.
//
// Tolerance, fillet radius and the single-element switch are kept in the
// user settings (section AutoProfile); "Erase construction lines" lives for
// the run only and starts on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

struct ProfileOptions {
  std::int32_t eraseConstructionLines = 1;
  double tolerance = 0.5;      // mm: element ends this close count as meeting
  double filletRadius = 5.0;   // mm: smaller arcs count as fillets when a gap is mended
  std::int32_t singleElementProfile = 0;
};

// The program-wide options.
ProfileOptions& GetProfileOptions();

// OK of the profile options dialog: the two number fields are read as C
// numbers (at most 80 characters each, the leading number counts, no
// number gives 0); nothing limits the values.
void StoreProfileOptions(ProfileOptions& options, bool erase, std::string_view toleranceText,
                         std::string_view filletText, bool singleElement);

// The two number fields as the dialog shows them ("%g").
struct ProfileOptionTexts {
  std::string tolerance;
  std::string filletRadius;
};
ProfileOptionTexts ShowProfileOptions(const ProfileOptions& options);

// The import options: both live for the program run only and start at 0.
struct ImportOptions {
  std::int32_t selectedLayers = 0;  // 1: ask which layers to read
  std::int32_t automatic = 0;       // 1: profile automatically after an import
};

ImportOptions& GetImportOptions();

}  // namespace korv
