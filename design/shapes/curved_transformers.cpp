/*
 * Describes each surface as a strip path: a starting generator, then moves of its top or bottom
 * end, folds and piece splits. LayStripPath turns that path into the flat pattern. The start
 * points have to be set first, and each move begins where the previous one stopped, so the order
 * of calls is the shape itself and a full turn must arrive back at its first generator. Circle to
 * rectangle walks its top circle in whole degrees, while the slot and the semi-circle pass curved
 * stretches on as sweeps. Each development works on values copied from the parameters and keeps
 * nothing for the next one.
 */
#include "design/shapes/curved_transformers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "common/model/tolerances.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/transformer_strip.h"

namespace korv {

namespace {

double Rad(double degrees) { return DegreesToRadians(degrees); }

Point3D Lerp(const Point3D& a, const Point3D& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Any count other than 2 or 4 becomes one piece, so 4 divided by the result is a whole number of
// quadrants or faces.
int PiecesOf(int pieces) { return pieces == 2 || pieces == 4 ? pieces : 1; }

// ---- Circle to rectangle ----------------------------------------------

int Wrapped(int seam) { return ((seam % 360) + 360) % 360; }

}  // namespace

// A boundary angle belongs to the quadrant that begins there: at 90 degrees first lies on c1 and
// second on c2, and 360 counts as 0. Away from a boundary first and middle keep their defaults, so
// read them only when boundary is set.
TopStation TopCircleStation(const CornerCircles& c, const Circle3D& top, double theta) {
  auto on = [&](int k) {
    Point3D p = CirclePoint3D(c.corners[static_cast<std::size_t>(k % 4)], theta);
    // The point is taken on the level corner circle and turned afterwards, so theta is always
    // measured in the untilted bottom plane.
    if (c.inclined) RotatePointAboutCentre(p, c.incline, c.pivot);
    return p;
  };
  // The pair of corners of theta's range.
  int first = 3;
  if (theta < PI / 2 - kAngleTolerance || std::fabs(theta - TWO_PI) <= kAngleTolerance) {
    first = 0;
  } else if (theta < PI - kAngleTolerance) {
    first = 1;
  } else if (theta < 3 * PI / 2 - kAngleTolerance) {
    first = 2;
  }
  TopStation s;
  s.top = CirclePoint3D(top, theta);
  for (double b : {0.0, PI / 2, PI, 3 * PI / 2, TWO_PI}) s.boundary |= std::fabs(theta - b) <= kAngleTolerance;
  s.second = on(first + 1);
  if (s.boundary) {
    s.first = on(first);
    s.middle = Lerp(s.first, s.second, 0.5);
  }
  return s;
}

CircleToRectangleDevelopment::CircleToRectangleDevelopment(const TransformerParameters& w, const TransformerRun& run)
    : run_(run) {
  bendRadius_ = w.bendRadius;
  // The check gave the sides their bend allowance; the corners are
  // developed as arcs here, so the plain centreline sides come back.
  bottomX_ = w.bottomX - PI * bendRadius_ / 2 + 2 * bendRadius_;
  bottomY_ = w.bottomY - PI * bendRadius_ / 2 + 2 * bendRadius_;
  height_ = w.height;
  topDiameter_ = w.topDiameter;
  topRadius_ = w.topDiameter / 2;
  offsetX_ = w.offsetX;
  minusOffsetY_ = -w.offsetY;
  seamAngle_ = w.seamAngle;
  pieces_ = PiecesOf(w.pieces);
  sideCut_ = w.sideCut != 0;
  inclined_ = std::fabs(w.inclinedAngle);
}

// Lays the flat side at the seam, then alternates a fanned corner with the next flat side. The
// seam has to be a multiple of 90 degrees, because the start generator uses first or middle, which
// are filled only at a quadrant boundary.
int CircleToRectangleDevelopment::Develop(std::vector<LaidGenerator>* laid) {
  double X = bottomX_, Y = bottomY_, R = bendRadius_;
  CornerCircles corners;
  const Point3D centres[4] = {{X - R, R, 0}, {X - R, Y - R, 0}, {R, Y - R, 0}, {R, R, 0}};
  for (int k = 0; k < 4; ++k) {
    corners.corners[k].x = centres[k].x;
    corners.corners[k].y = centres[k].y;
    corners.corners[k].z = 0;
    corners.corners[k].radius = R;
  }
  if (inclined_ != 0) {
    corners.inclined = true;
    corners.incline = MakeFrame3D(0, -Rad(inclined_), 0);
    corners.pivot = {X, 0, 0};
  }
  Circle3D top;
  // A positive offsetX_ moves the top centre towards smaller x. The y offset was stored negated,
  // so subtracting it moves the centre towards greater y when the given offset is positive.
  top.x = X / 2 - offsetX_;
  top.y = Y / 2 - minusOffsetY_;
  top.z = height_;
  top.radius = topRadius_;
  // The last quadrant reaches seam + 360, and fmod brings it back into the first turn: with a seam
  // of 270 the final 630 becomes 270 and meets the start again.
  auto station = [&](double degrees) { return TopCircleStation(corners, top, Rad(std::fmod(degrees, 360.0))); };

  int seam = Wrapped(seamAngle_);
  // Two pieces take two quadrants each and end after q = 1 and q = 3; four pieces end after each
  // quadrant.
  int quadrantsPerPiece = 4 / pieces_;
  StripPath path;
  TopStation start = station(seam);
  path.top = start.top;
  // With a side cut the seam meets the middle of a flat side, so only half of that side is laid
  // here and the last piece closes with the other half.
  path.bottom = sideCut_ ? start.middle : start.first;
  path.Bottom(start.second, false);
  path.Fold();
  for (int q = 0; q < 4; ++q) {
    double from = seam + 90.0 * q;
    for (int step = 1; step <= 90; ++step) {
      TopStation s = station(from + step);
      path.Top(s.top, true);
      // At the quadrant's end the fanned corner is the pair's first.
      if (R != 0) path.Bottom(s.boundary ? s.first : s.second, true);
    }
    TopStation end = station(from + 90);
    bool pieceEnds = (q + 1) % quadrantsPerPiece == 0;
    bool last = q == 3;
    if (pieceEnds) {
      if (sideCut_) {
        path.Fold();
        path.Bottom(end.middle, false);
      }
      // The flat side after a split opens the next piece. After the last quadrant there is nothing
      // left to open, as the path is back at the point it started from.
      if (!last) {
        path.Split();
        path.Bottom(end.second, false);
        path.Fold();
      }
    } else {
      path.Fold();
      path.Bottom(end.second, false);
      path.Fold();
    }
  }
  LayStripPath(run_, path, laid);
  return 1;
}

namespace {

// ---- Circle to slot ---------------------------------------------------

StripPath CircleToSlotPath(const CircleToSlotDevelopment& w) {
  double D = w.topDiameter, d = w.bottomDiameter, L = w.bottomX, H = w.height;
  double r = D / 2;
  // D and d must differ. With D = 200, d = 100, L = 300 and H = 100, both A and e are 200. The
  // generator at 0 degrees then runs from x = 200, z = -100 to x = 100, z = 100 and crosses the
  // bottom plane at x = 150, half the slot's length.
  double A = H * d / (D - d) + H;  // apex below the top plane
  double e = A * (L - d) / (2 * H);
  double half = (L - d) / 2;
  auto top = [=](double degrees) { return Point3D{r * std::cos(Rad(degrees)), r * std::sin(Rad(degrees)), H}; };
  // The slot point on the generator from the cone's apex through the top
  // point; stations within 90 degrees of 0 belong to the +x end.
  auto slot = [=](double degrees, bool plusEnd) {
    Point3D apex{plusEnd ? e : -e, 0, H - A};
    // The fraction equals d / D, which shrinks the top circle to an end circle of diameter d
    // exactly at z = 0.
    return Lerp(apex, top(degrees), (A - H) / A);
  };
  bool sideCut = w.sideCut;
  int pieces = w.pieces;
  int seam = Wrapped(w.seamAngle);
  int faces = 4;
  int facesPerPiece = faces / pieces;
  // The four faces in the seam order: 0 the +x cone, 90 the flat side
  // y = +d/2, 180 the -x cone, 270 the flat side y = -d/2.
  auto sideEnd = [&](int face, bool atStart) {
    // Ends of the flat side of face 90 or 270, in walking order.
    if (face == 90) return atStart ? Point3D{half, d / 2, 0} : Point3D{-half, d / 2, 0};
    return atStart ? Point3D{-half, -d / 2, 0} : Point3D{half, -d / 2, 0};
  };
  auto sideMiddle = [&](int face) { return Point3D{0, face == 90 ? d / 2 : -d / 2, 0}; };
  StripPath path;
  // Integer division rounds the seam down to the start of a face, so 135 gives 90.
  int first = seam / 90 * 90;
  if (first == 0 || first == 180) {
    // A conical face begins a quarter turn before its middle, at the angle where its sweep starts
    // too.
    path.top = top(first - 90);
    path.bottom = slot(first - 90, first == 0);
  } else {
    path.top = top(first);
    path.bottom = sideCut ? sideMiddle(first) : sideEnd(first, true);
  }
  // A side cut begins and ends in the middle of the same flat side, so that face is visited twice,
  // as the first and the fifth step.
  int steps = sideCut ? 5 : 4;
  for (int i = 0; i < steps; ++i) {
    int face = (first + 90 * i) % 360;
    bool halfAtEnd = sideCut && i == steps - 1;
    if (i > 0) {
      // Step 2 of a side-cut path is the flat side opposite the seam. Without a side cut, two
      // pieces split before step 2 and four pieces before steps 1, 2 and 3.
      bool split = sideCut ? (pieces == 2 && i == 2) : (i % facesPerPiece == 0);
      // A split takes the place of the fold, except with a side cut: there the piece runs on to
      // the middle of the flat side, so the line before it is still bent.
      if (!split || sideCut) path.Fold();
      if (split && sideCut) {
        // The piece ends at the middle of this flat side; the next starts there.
        path.Bottom(sideMiddle(face), false);
        path.Split();
        path.Bottom(sideEnd(face, false), false);
        path.Fold();
        continue;
      }
      if (split) path.Split();
    }
    if (face == 0 || face == 180) {
      // A conical face: stations from -90 to +90 degrees about its end.
      StripSweep sweep;
      sweep.top = top;
      bool plusEnd = face == 0;
      // The lambda holds slot by value, so the sweep carries its own copy of the geometry and does
      // not refer to this function's locals.
      sweep.bottom = [slot, plusEnd](double theta) { return slot(theta, plusEnd); };
      // Both ends of the generator move in this stretch, so the sweep is also given the point
      // where all its generators meet.
      sweep.apex = {plusEnd ? e : -e, 0, H - A};
      sweep.from = face - 90;
      sweep.to = face + 90;
      sweep.diameter = D;
      sweep.firstSteps = 3;
      path.Sweep(std::move(sweep));
    } else if (halfAtEnd) {
      path.Bottom(sideMiddle(face), false);
    } else {
      path.Bottom(sideEnd(face, false), false);
    }
  }
  return path;
}

// ---- Semi-circle to rectangle -----------------------------------------

StripPath SemiCircleToRectanglePath(const TransformerParameters& w, bool relief) {
  double rt = w.topDiameter / 2, rb = w.bottomDiameter / 2, H = w.height, R = w.bendRadius;
  // A side loses R at each bent corner and gains half the bend's arc. With a bottom diameter of
  // 200 and R = 10 the full side is 200 - 20 + 15.71 = 195.71, and each straight side, with one
  // bend, is 97.85.
  double fullSide = w.bottomDiameter - 2 * R + PI * R / 2;
  double halfSide = fullSide / 2;
  Point3D centre{w.offsetX, -w.offsetY, H};
  auto top = [=](double degrees) {
    return Point3D{centre.x + rt * std::cos(Rad(degrees)), centre.y + rt * std::sin(Rad(degrees)), H};
  };
  auto bottom = [=](double degrees) { return Point3D{rb * std::cos(Rad(degrees)), rb * std::sin(Rad(degrees)), 0}; };
  // The half circle is centred on the origin and bulges towards +x. The full side stands at x =
  // -rb, and straight sides at y = -rb and y = rb join the two.
  const Point3D lowCorner{-rb, -rb, 0}, highCorner{-rb, rb, 0};
  bool sideCut = w.sideCut != 0;
  int seam = w.seamAngle + 180;
  if (seam > 360) seam -= 360;
  int pieces = PiecesOf(w.pieces);
  if (sideCut) {
    seam = 360;
    pieces = 1;
  }
  // After the half turn, seam angles 0, 90, 180 and 270 start at sections 3, 14, 1 and 2. A seam
  // that matches none of the three tests starts at section 1.
  int start = seam == 90 ? 2 : seam == 180 ? 3 : seam == 270 ? 14 : 1;
  int sections = sideCut ? 15 : 14;

  // The full side's triangle split at the foot of its altitude from the
  // top point facing it.
  double c = fullSide;
  double foot = SplitAtAltitudeFoot(Distance3D(top(180), lowCorner), Distance3D(top(180), highCorner), c).fromA;
  // The foot is measured on the side's length with bend allowance, while the corners stand
  // bottomDiameter apart, so it is carried over as a fraction of c.
  Point3D footPoint = Lerp(lowCorner, highCorner, c > 0 ? foot / c : 0.5);

  StripPath path;
  // Where each start section's strip begins.
  switch (start) {
    case 1:
      path.top = top(180);
      path.bottom = sideCut ? footPoint : lowCorner;
      break;
    case 2:
      path.top = top(90);
      path.bottom = highCorner;
      break;
    case 3:
      path.top = top(60);
      path.bottom = bottom(90);
      break;
    default:
      path.top = top(270);
      path.bottom = bottom(-90);
      break;
  }
  auto flatSide = [&](const Point3D& to, double length) {
    path.Fold();
    // The length is passed explicitly because it includes the bend allowance, which the distance
    // between the corner points does not show.
    path.Bottom(to, false, length);
    if (relief) path.Relief();
    path.Fold();
  };
  // Each stretch swings one end of the generators along its circle while
  // the other end stays.
  auto sweepTop = [&](double from, double to) {
    StripSweep sweep;
    sweep.top = top;
    sweep.from = from;
    sweep.to = to;
    sweep.diameter = w.topDiameter;
    sweep.firstSteps = 2;
    path.Sweep(std::move(sweep));
  };
  auto sweepBottom = [&](double from, double to) {
    StripSweep sweep;
    sweep.bottom = bottom;
    sweep.from = from;
    sweep.to = to;
    sweep.diameter = w.bottomDiameter;
    sweep.firstSteps = 2;
    path.Sweep(std::move(sweep));
  };
  int ended = 0;
  int section = start;
  for (int n = 0; n < sections; ++n) {
    bool firstHalf = sideCut && n == 0;
    bool lastHalf = sideCut && n == sections - 1;
    switch (section) {
      case 1:
        if (lastHalf) {
          path.Fold();
          path.Bottom(footPoint, false, foot);
          break;
        }
        // With a side cut the first visit covers only the part from the foot to the high corner.
        // The last section lays the remaining foot, and the two add up to c.
        flatSide(highCorner, firstHalf ? c - foot : fullSide);
        sweepTop(180, 90);
        break;
      case 2:
        flatSide(bottom(90), halfSide);
        sweepTop(90, 60);
        break;
      case 14:
        flatSide(lowCorner, halfSide);
        // 270 is the same point as the -90 where section 12 leaves the top, and starting from 270
        // makes the sweep run down to 180.
        sweepTop(270, 180);
        break;
      default: {
        // Sections 3 to 13 alternate between the bottom half circle and the
        // top circle, 30 degrees at a time.
        int j = section - 3;  // 0 .. 10
        // Section 3 swings the bottom from 90 to 60, section 4 the top from 60 to 30, and section
        // 13 ends with the bottom at -90. The top stays up to 30 degrees ahead because section 2
        // has already brought it to 60.
        if (j % 2 == 0) {
          double from = 90 - 30 * (j / 2);
          sweepBottom(from, from - 30);
        } else {
          double from = 60 - 30 * (j / 2);
          sweepTop(from, from - 30);
        }
        break;
      }
    }
    section = section == 14 ? 1 : section + 1;
    bool last = n == sections - 1;
    // Pieces can part only before sections 1, 2, 3 and 14, the same ones a path can start at.
    // Starting at 1, two pieces split at the second such point, before section 3; four pieces
    // split before 2, 3 and 14.
    if (!last && (section == 1 || section == 2 || section == 3 || section == 14)) {
      ++ended;
      if (pieces == 4 || (pieces == 2 && ended == 2)) path.Split();
    }
  }
  return path;
}

}  // namespace

// The law of cosines gives the foot: for a = 13, b = 15 and c = 14, x is 7 - (225 - 169) / 28 = 5,
// which leaves 9 on b's side and an altitude of 12.
AltitudeFoot SplitAtAltitudeFoot(double a, double b, double c) {
  AltitudeFoot f;
  double x = c > 0 ? c / 2 - (b * b - a * a) / (2 * c) : 0;
  // An obtuse angle at one end of the base puts the foot outside it. From here on x is the middle,
  // and the altitude below becomes the length of the line to that middle.
  if (x < 0 || c - x < 0) x = c / 2;
  f.fromA = x;
  f.fromB = c - x;
  double alpha = AngleFromSides(b, a, c);
  f.altitude = ClampedSqrt(x * x + a * a - 2 * x * a * std::cos(alpha));
  return f;
}

SemiCircleToRectangleDevelopment::SemiCircleToRectangleDevelopment(const TransformerParameters& w,
                                                                   const TransformerRun& run)
    : CircleToRectangleDevelopment(w, run), work_(w) {
  bottomDiameter_ = w.bottomDiameter;
  bottomRadius_ = w.bottomDiameter / 2;
  bottomRadiusPlusOffsetX_ = bottomRadius_ + w.offsetX;
  bottomRadiusMinusOffsetY_ = bottomRadius_ - w.offsetY;
  bottomSide_ = w.bottomDiameter - 2 * bendRadius_ + PI * bendRadius_ / 2;
  halfBottomSide_ = bottomSide_ / 2;
}

// Builds its path from work_, not from the base's side lengths, from which the bend allowance has
// been removed.
int SemiCircleToRectangleDevelopment::Develop(std::vector<LaidGenerator>* laid) {
  LayStripPath(run_, SemiCircleToRectanglePath(work_, run_.relief > 0), laid);
  return 1;
}

CircleToSlotDevelopment MakeCircleToSlot(const TransformerParameters& w, const TransformerRun& run) {
  CircleToSlotDevelopment d;
  d.run = run;
  d.seamAngle = w.seamAngle;
  d.pieces = PiecesOf(w.pieces);
  d.height = w.height;
  d.bottomDiameter = w.bottomDiameter;
  d.topDiameter = w.topDiameter;
  d.bottomX = w.bottomX;
  d.sideCut = w.sideCut != 0;
  // The side-cut path starts on the flat side at 90 degrees and can split only in the middle of
  // the opposite side, so four pieces are reduced to two and the given seam is replaced.
  if (d.sideCut) {
    d.pieces = std::min(d.pieces, 2);
    d.seamAngle = 90;
  }
  return d;
}

int DevelopCircleToSlot(const CircleToSlotDevelopment& development, std::vector<LaidGenerator>* laid) {
  LayStripPath(development.run, CircleToSlotPath(development), laid);
  return 1;
}

int DevelopCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                             std::vector<LaidGenerator>* laid) {
  return CircleToRectangleDevelopment(work, run).Develop(laid);
}

int DevelopCircleToSlot(const TransformerParameters& work, const TransformerRun& run,
                        std::vector<LaidGenerator>* laid) {
  return DevelopCircleToSlot(MakeCircleToSlot(work, run), laid);
}

int DevelopSemiCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                                 std::vector<LaidGenerator>* laid) {
  SemiCircleToRectangleDevelopment development(work, run);
  CircleToRectangleDevelopment& base = development;
  return base.Develop(laid);  // the semi-circle's own, through the virtual operation
}

}  // namespace korv
