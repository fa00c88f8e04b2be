// One- and two-click construction lines: horizontal, vertical, a normal
// pair, a rectangle, and the line or circle under a profile element.
// Step functions called by the mouse tools; each returns the next step.
#pragma once

#include "common/annot_core/frame_services.h"
#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

int HorizontalLineCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                          const Point& point);
int VerticalLineCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                        const Point& point);
int NormalLinePairCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                          const Point& point);
int RectangleCommand(int step, DrawSink* dc, DesignDatabase& design, const Pixel& pixel,
                     const Point& point);
int LineFromProfileElementCommand(int step, DrawSink* dc, DesignDatabase& design,
                                  const Pixel& pixel, const Point& point);

}  // namespace korv
