// Dimension elements: linear (17), radius (18), angle (19) and diameter (20).
// Each keeps its measured points, its value, its anchor (where its text
// stands) and the box its text covers. The value is fixed when the
// dimension is made and when its text is moved.
#pragma once

#include <string>

#include "common/model/design_database.h"
#include "common/model/tolerances.h"

namespace korv {

// The full turn from which the large-angle sweep is taken while Shift is
// held: twice the geometry's pi, one digit above its own 2π.
inline constexpr double kFullTurnForLargeAngle = 2 * PI;

Element* CreateLineDimension(DesignDatabase& design, const Point& firstPoint,
                             const Point& secondPoint, const Point& anchor);
Element* CreateRadiusDimension(DesignDatabase& design, const Element* circle, const Point& anchor);
Element* CreateDiameterDimension(DesignDatabase& design, const Element* circle,
                                 const Point& anchor);
Element* CreateAngleDimension(DesignDatabase& design, const Point& firstPoint,
                              const Point& secondPoint, const Point& anchor, const Point& vertex);

// Moves a dimension's text to a point: anchor, value and arrangement
// recomputed, text box measured again.
void MoveDimensionText(DesignDatabase& design, Element* dimension, const Point& point);
void RecomputeLineDimension(DesignDatabase& design, Element* dimension, const Point& anchor);
void RecomputeRadiusDimension(DesignDatabase& design, Element* dimension, const Point& anchor);
void RecomputeDiameterDimension(DesignDatabase& design, Element* dimension, const Point& anchor);
void RecomputeAngleDimension(DesignDatabase& design, Element* dimension, const Point& anchor);

void MeasureLineDimension(DesignDatabase& design, Element* dimension);
void MeasureRadiusDimension(DesignDatabase& design, Element* dimension);
void MeasureDiameterDimension(DesignDatabase& design, Element* dimension);
void MeasureAngleDimension(DesignDatabase& design, Element* dimension);
// Measures the text box of every dimension of the container (or the list).
void RefreshDimensions(DesignDatabase& design);

// textSize from [Dimensions] TextSize and the height of the design.
void InitDimensionTextSize(DesignDatabase& design);

// The value text of a dimension: the value in the document's number format;
// radius "R " before it; angle (given in degrees) followed by the degree
// mark 0xBA; diameter 0xD8 and a blank before it. Windows-1252 bytes.
std::string DimensionValueText(const DesignDatabase& design, double value, int kind);

// The Dimension Options fields as their edit controls show them.
struct DimensionOptionsText {
  std::string textSize;         // 249
  std::string arrowSize;        // 243
  std::string arrowAngle;       // 244
  std::string leaderOffset;     // 245
  std::string leaderExtension;  // 248
  std::string decimalPlaces;    // 253
};

DimensionOptionsText LoadDimensionOptions(const DesignDatabase& design);
// OK of the options dialog: reads the fields into the document's style
// (limits as the dialog applies them), rebuilds the number format and marks
// the document modified.
void ApplyDimensionOptions(DesignDatabase& design, const DimensionOptionsText& fields);

// Flips the show-dimensions switch and returns the new state.
bool ToggleShowDimensions();

}  // namespace korv
