/*
 * Develops the pieces of a segmented pipe bend as flat outlines, each labelled with the number of
 * pieces it stands for. DevelopLobsterBack takes the validated copy from ShapeState, fills a
 * LobsterBackWork and hands it to the oblique or the right layout. Both derive the piece lengths
 * and joint angle, then pass single pieces to the cylinder developments. The work's origin is the
 * running drawing position, so outlines and labels depend on the order of the calls.
 */
#include "design/shapes/lobster_back.h"

#include <cmath>
#include <string>

#include "common/annot/texts.h"
#include "common/model/tolerances.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/shape_checks.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// The offsets count from the current origin, so a label has to be placed before the origin moves
// on. A text size of 0 or less turns labels off.
void Label(LobsterBackWork& w, const DevelopmentOptions& options, const char* format, int count, double dx,
           double dy) {
  if (options.textSize <= 0) return;
  CreateText(*w.design, FormatC(format, count), {w.originX + dx, w.originY + dy}, options.textSize, 0, nullptr);
}

// Both ends are cut at the same joint angle, converted because the cylinder work is given degrees
// here.
void ObliquePiece(LobsterBackWork& w, double seam, const DevelopmentOptions& options) {
  ObliqueCylinderWork piece;
  double psi = RadiansToDegrees(w.jointAngle);
  piece.a = w.a;
  piece.b = w.b;
  piece.length = w.midLength;
  piece.angleA = psi;
  piece.angleA2 = psi;
  piece.seam = seam;
  piece.dc = w.dc;
  piece.design = w.design;
  piece.originX = w.originX;
  piece.originY = w.originY;
  PrepareObliqueCylinderWork(piece);
  DevelopObliqueCylinderProfile(piece, options);
}

// Takes p by value, so the settings shared by all pieces stay untouched in the caller.
void RightPiece(LobsterBackWork& w, RightCylinderParameters p, double length, double angleA, double angleA2,
                double seam, double finish, const DevelopmentOptions& options) {
  p.length = length;
  p.angleA = angleA;
  p.angleA2 = angleA2;
  p.seamAngle = seam;
  p.finishAngle = finish;
  RightCylinderWork work;
  work.dc = w.dc;
  work.design = w.design;
  work.originX = w.originX;
  work.originY = w.originY;
  DevelopRightCylinderProfile(work, p, options);
}

}  // namespace

int DevelopLobsterBack(DrawSink* dc, DesignDatabase& design, double x, double y) {
  ShapeLibraryState& state = ShapeState();
  // A copy left by an earlier check is used as it is. Otherwise validation must succeed and leave
  // a copy, since the next line dereferences it.
  if (!state.lobsterBackCopy && !ValidateLobsterBack(state)) return 0;
  const LobsterBackParameters c = *state.lobsterBackCopy;
  DevelopmentOptions options = CurrentDevelopmentOptions();
  LobsterBackWork w;
  w.r = c.diameter > 0 ? c.diameter / 2 : 0;
  // A bend radius of 100 with diameter 60 gives r = 30 and a throat of 70; a bend tighter than the
  // pipe radius is held at 0.
  w.throatRadius = c.bendRadius - w.r > 0 ? c.bendRadius - w.r : 0;
  w.bendAngle = c.bendAngle > 0 ? c.bendAngle : 0;
  // One piece at least keeps the division in the oblique layout defined.
  w.pieces = c.pieces == 0 ? 1 : c.pieces;
  w.gap = options.separationGap > 0 ? options.separationGap : 0;
  w.dc = dc;
  w.design = &design;
  w.originX = x;
  w.originY = y;
  if (c.method == kLobsterRightMethod) {
    DevelopLobsterBackRight(w, c.seamOption, options);
  } else {
    DevelopLobsterBackOblique(w, c.seamOption, options);
  }
  // The copy serves one development; the next call validates again unless a new copy has been set.
  state.lobsterBackCopy.reset();
  return 1;
}

void DevelopLobsterBackOblique(LobsterBackWork& w, int seamOption, const DevelopmentOptions& options) {
  double alpha = DegreesToRadians(w.bendAngle / w.pieces);
  double ri = w.throatRadius;
  // The lengths are chords across one piece's share of the bend. With throat 70, r = 30 and 90
  // degrees in 3 pieces, alpha is 30, the inner chord about 36.23, the outer 67.29, the half
  // difference 15.53 and the joint angle 75 degrees.
  w.innerLength = ClampedSqrt(2 * ri * ri - 2 * ri * ri * std::cos(alpha));
  double ro = ri + 2 * w.r;
  w.outerLength = ClampedSqrt(2 * ro * ro - 2 * ro * ro * std::cos(alpha));
  w.halfDifference = (w.outerLength - w.innerLength) / 2;
  w.jointAngle = w.r > 0 ? ClampedAcos(w.halfDifference / (2 * w.r)) : PI / 2;
  w.a = w.r * std::sin(w.jointAngle);
  w.b = w.r;
  w.midLength = w.halfDifference + w.innerLength;
  bool alternate = seamOption == kSeamAlternate;
  // Alternating seams split the count with the odd piece going inside: 5 pieces give 3 and 2. A
  // single piece leaves the second count at 0, so no outside outline is drawn.
  int firstCount = alternate ? (w.pieces + 1) / 2 : w.pieces;
  int secondCount = alternate ? w.pieces / 2 : w.pieces;
  if (seamOption == kSeamInside || alternate) {
    ObliquePiece(w, 180, options);
    Label(w, options, kObliqueLobsterLabel, firstCount, 0, w.innerLength / 2 + options.textSize / 2);
  }
  if (alternate) w.originY += w.innerLength + w.gap;
  if ((seamOption == kSeamOutside || alternate) && secondCount > 0) {
    ObliquePiece(w, 0, options);
    Label(w, options, kObliqueLobsterLabel, secondCount, 0, w.outerLength / 2 + options.textSize / 2);
  }
}

void DevelopLobsterBackRight(LobsterBackWork& w, int seamOption, const DevelopmentOptions& options) {
  // Two end pieces and at least one middle piece are needed; with fewer, nothing is drawn.
  if (w.pieces < 3) return;
  // The two ends count as half a piece each, so 4 pieces over 90 degrees make 3 full shares of 30
  // and alpha2 is 15 degrees. That angle returns as endPlane, the tilt of each mitred cut.
  double alpha2 = DegreesToRadians(w.bendAngle / (w.pieces - 1) / 2);
  double ri = w.throatRadius;
  double t1 = std::tan(alpha2) * 2 * ri;
  double t2 = 2 * std::tan(alpha2) * (2 * w.r + ri);
  w.innerLength = t1;
  w.outerLength = t2;
  w.halfDifference = (t2 - t1) / 2;
  w.jointAngle = std::atan2(2 * w.r, w.halfDifference);
  double endPlane = 90 - RadiansToDegrees(w.jointAngle);
  w.midLength = w.halfDifference + t1;

  bool alternate = seamOption == kSeamAlternate;
  int middle = w.pieces - 2;
  // With 5 pieces there are 3 middle ones: alternating seams split them 2 and 1 and give one end
  // to each seam, while a single seam position keeps all 3 and both ends.
  int firstMiddle = alternate ? middle - middle / 2 : middle;
  int secondMiddle = alternate ? middle / 2 : middle;
  int ends = alternate ? 1 : 2;

  // Every piece is a plain right cylinder of the pipe's diameter, measured
  // at its high points.
  RightCylinderParameters p;
  p.leftContour = kLeftContourPlane;
  p.rightContour = kRightContourPlane;
  p.leftMeasuringPoint = kMeasureHighPoint;
  p.rightMeasuringPoint = kMeasureHighPoint + kRightEndOffset;
  p.dimensionSide = kDimensionCentreline;
  p.diameter = 2 * w.r;
  p.thickness = 0;
  p.angleB = 180;
  p.angleB2 = 180;
  double girth = 2 * PI * w.r;
  double text = options.textSize;

  if (seamOption == kSeamInside || alternate) {
    RightPiece(w, p, t2, endPlane, endPlane, 0, 360, options);
    Label(w, options, kRightLobsterLabel, firstMiddle, 0, 4 * text);
    w.originY += girth + w.gap;
    // An end piece is half a middle piece: half the outer length, one end square and the other
    // mitred.
    RightPiece(w, p, t2 / 2, 0, endPlane, 0, 360, options);
    Label(w, options, kRightLobsterLabel, ends, 0, 4 * text);
    if (!alternate) return;
    // Goes back up to the first row and right past the inner length, so the outside-seam pieces
    // form a second column.
    w.originY -= girth + w.gap;
    w.originX += t1 + w.gap;
  }
  if (secondMiddle > 0) {
    RightPiece(w, p, t2, endPlane, endPlane, 180, 180, options);
    Label(w, options, kRightLobsterLabel, secondMiddle, 0, girth);
  }
  w.originY += girth + w.gap;
  // Half-length ends sit closer together: this leaves the second end outline t1 / 2 + gap +
  // halfDifference to the right of the first.
  if (alternate) w.originX -= t1 / 2 - w.halfDifference;
  RightPiece(w, p, t2 / 2, 0, endPlane, 180, 180, options);
  Label(w, options, kRightLobsterLabel, ends, 0, girth);
}

}  // namespace korv
