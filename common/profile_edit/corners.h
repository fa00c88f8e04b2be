// Fillets, corner reliefs, arced and triangular overcuts and chamfers at
// the corners of a profile, each kept as corner elements of its own kind so
// that it can be found, changed, removed and left out of the area later.
#pragma once

#include <string_view>

#include "common/model/design_database.h"

namespace korv {

// Application choices of the FILLET and CHAMFER dialogs.
inline constexpr int kThisCornerOnly = 910;
inline constexpr int kAllUnbrokenCorners = 911;
inline constexpr int kAllCorners = 912;

// Shapes of the FILLET dialog (0..2) and of the CHAMFER dialog (0..1).
inline constexpr int kShapeFillet = 0;
inline constexpr int kShapeCornerRelief = 1;
inline constexpr int kShapeArcedOvercut = 2;
inline constexpr int kShapeChamfer = 0;
inline constexpr int kShapeTriangularOvercut = 1;

// What the command asks of its dialog and what comes back. result: 1 OK,
// -1 Remove (also OK with a size below 0.0005), 0 Cancel.
struct CornerDialogRequest {
  bool existingCorner = false;  // shape buttons unavailable, Remove enabled
  double size = 0.0;
  int shape = 0;
};
struct CornerDialogResult {
  int result = 0;
  double size = 0.0;
  int shape = 0;
  int application = kThisCornerOnly;
};

class CornerDialog {
 public:
  virtual ~CornerDialog() = default;
  virtual CornerDialogResult Run(const CornerDialogRequest& request) = 0;
};

// OK of the FILLET and CHAMFER dialogs: an empty size field acts as
// Cancel (result 0); otherwise the text (at most 40 characters) is read as
// a number and the result is -1 (Remove) below 0.0005, else 1.
CornerDialogResult ReadCornerDialogOk(std::string_view sizeText, int shape, int application);

// The state the two commands keep for the program run.
struct CornerCommandState {
  double lastFilletRadius = 10.0;
  double lastChamferLength = 10.0;
  int filletShape = kShapeFillet;
  int chamferShape = kShapeChamfer;
  int application = kThisCornerOnly;
};
CornerCommandState& GetCornerCommandState();

// The element that follows `element` around the profile (the first after
// the last on a closed profile), or null at an open end.
Element* NextAroundProfile(const Element* profile, const Element* element);

// Corner inserts at the corner at the end of `corner` (C). 1 on success.
int InsertFilletArc(DrawSink* dc, DesignDatabase& design, Element* profile, Element* corner, double radius);
int InsertFilletArcAlt(DrawSink* dc, DesignDatabase& design, Element* profile, Element* corner, double radius);
int InsertArcedOvercut(DrawSink* dc, DesignDatabase& design, Element* profile, Element* corner, double radius);
int InsertChamfer(DrawSink* dc, DesignDatabase& design, Element* profile, Element* corner, double length);
int InsertTriangularOvercut(DrawSink* dc, DesignDatabase& design, Element* profile, Element* corner,
                            double length);

// Changes or removes (dialogResult -1, or a size below 0.0005) an existing
// corner element of any corner kind. 1 on success.
int ChangeCorner(DrawSink* dc, DesignDatabase& design, Element* profile, Element* cornerElement, double size,
                 int dialogResult);

// Applies one corner kind to all corners of a complete profile under the
// application choice; size 0 removes corners of the kind.
void ApplyCornersToProfile(DrawSink* dc, DesignDatabase& design, Element* profile, double size, int kind,
                           int application);

// Commands 7600 and 7650. Return 1 when something was done.
int FilletCommand(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance,
                  CornerDialog& dialog);
int ChamferCommand(DrawSink* dc, DesignDatabase& design, const Point& point, double pickTolerance,
                   CornerDialog& dialog);

}  // namespace korv
