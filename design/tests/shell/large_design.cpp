/*
 * Fills a design with a repeating pattern of small elements and writes it as a file into a copied
 * demo installation. The writer makes the copy first, then adds cells by rising index until one
 * would pass the element limit, and last turns the design into bytes. Kind and place depend on the
 * index alone, so equal limits give the same elements.
 */
#include "design/tests/shell/large_design.h"

#include <string>

#include "common/annot/dimensions.h"
#include "common/annot/texts.h"
#include "common/files/design_file.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

// One cell of 4 x 4 mm holding one kind; false when its elements would
// pass `elements`.
bool AddCell(DesignDatabase& design, int i, std::int32_t elements) {
  // Cells run 250 to a row: index 251 lands at x 4, y 4.
  const double x = (i % 250) * 4.0;
  const double y = (i / 250) * 4.0;
  const int kind = i % 20;
  // A profile cell counts nine: the profile, its four lines and four profile elements. With a
  // limit of 30, cells 0 to 19 make 28 and cell 20 is refused.
  if (design.elementCount + (kind == 0 ? 9 : 1) > elements) return false;
  switch (kind) {
    case 0: {
      Element* profile = CreateProfile(design);
      const Point p[4] = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
      for (int k = 0; k < 4; ++k) {
        // The modulo closes the outline: the fourth side runs from p[3] back to p[0].
        AddProfileElement(design, profile, CreateLineTwoPoints(design, p[k], p[(k + 1) % 4], 1), p[k],
                          p[(k + 1) % 4], kProfileElemKind, 0);
      }
      profile->profile.flags = kProfileComplete;
      RecomputeProfileMeasures(profile);
      break;
    }
    case 1: CreateText(design, "T" + std::to_string(i), {x, y + 3}, 2.0, 0.0, nullptr); break;
    case 2: CreateLineDimension(design, {x, y}, {x + 3, y}, {x + 1.5, y + 1}); break;
    case 3:
    case 4:
    case 5: CreateCircle(design, {x + 1.5, y + 1.5}, 1.2); break;
    case 6:
    case 7:
    case 8: CreateArcThreePoints(design, {x + 1.5, y + 1.5}, {x + 3, y + 1.5}, {x + 1.5, y + 3}, 1.5); break;
    case 9: AppendElement(design, kPointKind)->point.position = {x + 1, y + 1}; break;
    // Kinds 10 to 19 are lines rising 0, 1.5 or 3 mm.
    default: CreateLineTwoPoints(design, {x, y}, {x + 3, y + 3 * (i % 3) / 2.0}, 1); break;
  }
  return true;
}

}  // namespace

// Must name the same file as kLargeDesignPath, with folder "c" as the drive.
std::filesystem::path LargeDesignFile(const std::filesystem::path& folder) {
  return folder / "c" / "nest" / "user" / "design" / "parts" / "geometry" / "large.des";
}

bool WriteLargeDesignInstallation(const std::filesystem::path& folder, long elements) {
  if (!CopyDemoInstallation(folder)) return false;
  DesignDatabase design;
  ConstructDesign(design);
  design.dimensionStyle = {3.0, 1.0, 1.0, 2.0, 30.0, 1};
  BuildNumberFormat(design);
  for (int i = 0; AddCell(design, i, static_cast<std::int32_t>(elements)); ++i) {
  }
  const ViewWindow view{-10, -10, 1010, 1610};
  WriteFileBytes(LargeDesignFile(folder), BuildDesignFileBytes(design, view));
  DestroyDesign(design);
  return true;
}

}  // namespace korv::testing
