/*
 * Copies the user's dimension settings from the program configuration into a design's dimension
 * style, overwriting the values there, except that the text size is set to 0.
 */
#include "common/model/design_database.h"
#include "common/settings/user_settings.h"

namespace korv {

void ApplyConfiguredDefaults(DesignDatabase& design) {
  const auto& dimensions = ProgramConfiguration().user.Dimensions;
  DimensionStyle& style = design.dimensionStyle;
  style.textSize = 0;
  style.leaderOffset = dimensions.LeaderOffset;
  style.leaderExtension = dimensions.LeaderExtension;
  style.arrowSize = dimensions.ArrowSize;
  style.arrowAngle = dimensions.ArrowAngle;
  style.decimalPlaces = dimensions.NoDecPlaces;
}

}  // namespace korv
