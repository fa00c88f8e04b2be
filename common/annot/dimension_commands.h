// The four mouse commands that place dimensions. Each is a step function
// the mouse tools call with every snapped click; it returns the next step,
// 0 meaning the command starts again for the next dimension.
#pragma once

#include "common/annot_core/frame_services.h"
#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

inline constexpr int kErrorParallelAngle = 50350;  // "Can't dimension an angle for parallel lines"

int DimensionLineCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                         const Point& point);
int DimensionRadiusCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                           const Point& point);
int DimensionDiameterCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                             const Point& point);
int DimensionAngleCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                          const Point& point);

}  // namespace korv
