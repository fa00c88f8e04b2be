#include "design/shapes/curved_transformers.h"

#include <array>
#include <cmath>

#include "common/geom/tolerances.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/transformer_strip.h"

namespace korv {

namespace {

double Rad(double degrees) { return ShapeRadians(degrees); }

Point3D Lerp(const Point3D& a, const Point3D& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

int PiecesOf(int pieces) { return pieces == 2 || pieces == 4 ? pieces : 1; }

// ---- Circle to rectangle ----------------------------------------------

struct CircleToRectangleGeometry {
  double X = 0, Y = 0, R = 0, H = 0, r = 0;
  Point3D topCentre;
  std::array<Point3D, 4> cornerCentres;  // c0 (X, 0), c1 (X, Y), c2 (0, Y), c3 (0, 0)
  Frame3D incline;
  bool inclined = false;

  Point3D Top(double degrees) const {
    return {topCentre.x + r * std::cos(Rad(degrees)), topCentre.y + r * std::sin(Rad(degrees)), topCentre.z};
  }
  // The point at the angle on a corner's circle, on the rectangle's plane.
  Point3D Corner(int k, double degrees) const {
    const Point3D& c = cornerCentres[((k % 4) + 4) % 4];
    Point3D p{c.x + R * std::cos(Rad(degrees)), c.y + R * std::sin(Rad(degrees)), 0};
    if (inclined) RotatePointAboutCentre(p, incline, {X, 0, 0});
    return p;
  }
};

CircleToRectangleGeometry CircleToRectangleOf(const TransformerParameters& w) {
  CircleToRectangleGeometry g;
  g.R = w.bendRadius;
  // The check gave the sides their bend allowance; the corners are
  // developed as arcs here, so the plain centreline sides come back.
  g.X = w.bottomX - PI * g.R / 2 + 2 * g.R;
  g.Y = w.bottomY - PI * g.R / 2 + 2 * g.R;
  g.H = w.height;
  g.r = w.topDiameter / 2;
  g.topCentre = {g.X / 2 - w.offsetX, g.Y / 2 + w.offsetY, g.H};
  g.cornerCentres = {Point3D{g.X - g.R, g.R, 0}, Point3D{g.X - g.R, g.Y - g.R, 0}, Point3D{g.R, g.Y - g.R, 0},
                     Point3D{g.R, g.R, 0}};
  double i = std::fabs(w.inclinedAngle);
  if (i != 0) {
    g.inclined = true;
    g.incline = MakeFrame3D(0, -Rad(i), 0);
  }
  return g;
}

StripPath CircleToRectanglePath(const TransformerParameters& w) {
  CircleToRectangleGeometry g = CircleToRectangleOf(w);
  int seam = ((w.seamAngle % 360) + 360) % 360;
  int pieces = PiecesOf(w.pieces);
  int quadrantsPerPiece = 4 / pieces;
  bool sideCut = w.sideCut != 0;
  // Quadrant k runs from 90k to 90(k+1) and is fanned around corner k+1;
  // at its start lies the flat side between corners k and k+1.
  int k = seam / 90;
  auto sideMiddle = [&](int corner, double degrees) {
    return Lerp(g.Corner(corner, degrees), g.Corner(corner + 1, degrees), 0.5);
  };
  StripPath path;
  path.top = g.Top(seam);
  path.bottom = sideCut ? sideMiddle(k, seam) : g.Corner(k, seam);
  path.Bottom(g.Corner(k + 1, seam), false);
  path.Fold();
  for (int q = 0; q < 4; ++q) {
    double start = seam + 90.0 * q;
    for (int step = 1; step <= 90; ++step) {
      double theta = start + step;
      path.Top(g.Top(theta), true);
      if (g.R != 0) path.Bottom(g.Corner(k + q + 1, theta), true);
    }
    double end = start + 90;
    int corner = k + q + 1;  // the side beyond this quadrant runs from this corner on
    bool pieceEnds = (q + 1) % quadrantsPerPiece == 0;
    bool last = q == 3;
    if (pieceEnds) {
      if (sideCut) {
        path.Fold();
        path.Bottom(sideMiddle(corner, end), false);
      }
      if (!last) {
        path.Split();
        path.Bottom(g.Corner(corner + 1, end), false);
        path.Fold();
      }
    } else {
      path.Fold();
      path.Bottom(g.Corner(corner + 1, end), false);
      path.Fold();
    }
  }
  return path;
}

// ---- Circle to slot ---------------------------------------------------

StripPath CircleToSlotPath(const TransformerParameters& w) {
  double D = w.topDiameter, d = w.bottomDiameter, L = w.bottomX, H = w.height;
  double r = D / 2;
  double A = H * d / (D - d) + H;  // apex below the top plane
  double e = A * (L - d) / (2 * H);
  double half = (L - d) / 2;
  auto top = [&](double degrees) { return Point3D{r * std::cos(Rad(degrees)), r * std::sin(Rad(degrees)), H}; };
  // The slot point on the generator from the cone's apex through the top
  // point; stations within 90 degrees of 0 belong to the +x end.
  auto slot = [&](double degrees, bool plusEnd) {
    Point3D apex{plusEnd ? e : -e, 0, H - A};
    return Lerp(apex, top(degrees), (A - H) / A);
  };
  bool sideCut = w.sideCut != 0;
  int pieces = PiecesOf(w.pieces);
  int seam = ((w.seamAngle % 360) + 360) % 360;
  if (sideCut) {
    pieces = std::min(pieces, 2);
    seam = 90;
  }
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
  int first = seam / 90 * 90;
  if (first == 0 || first == 180) {
    path.top = top(first - 90);
    path.bottom = slot(first - 90, first == 0);
  } else {
    path.top = top(first);
    path.bottom = sideCut ? sideMiddle(first) : sideEnd(first, true);
  }
  int steps = sideCut ? 5 : 4;
  for (int i = 0; i < steps; ++i) {
    int face = (first + 90 * i) % 360;
    bool halfAtEnd = sideCut && i == steps - 1;
    if (i > 0) {
      bool split = sideCut ? (pieces == 2 && i == 2) : (i % facesPerPiece == 0);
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
      for (int step = 1; step <= 180; ++step) {
        double theta = face - 90 + step;
        path.Top(top(theta), true);
        path.Bottom(slot(theta, face == 0), true);
      }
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
  double fullSide = w.bottomDiameter - 2 * R + PI * R / 2;
  double halfSide = fullSide / 2;
  Point3D centre{w.offsetX, -w.offsetY, H};
  auto top = [&](double degrees) {
    return Point3D{centre.x + rt * std::cos(Rad(degrees)), centre.y + rt * std::sin(Rad(degrees)), H};
  };
  auto bottom = [&](double degrees) { return Point3D{rb * std::cos(Rad(degrees)), rb * std::sin(Rad(degrees)), 0}; };
  const Point3D lowCorner{-rb, -rb, 0}, highCorner{-rb, rb, 0};
  bool sideCut = w.sideCut != 0;
  int seam = w.seamAngle + 180;
  if (seam > 360) seam -= 360;
  int pieces = PiecesOf(w.pieces);
  if (sideCut) {
    seam = 360;
    pieces = 1;
  }
  int start = seam == 90 ? 2 : seam == 180 ? 3 : seam == 270 ? 14 : 1;
  int sections = sideCut ? 15 : 14;

  // The full side's triangle split at the foot of its altitude from the
  // top point facing it.
  double a = Distance3D(top(180), lowCorner), b = Distance3D(top(180), highCorner), c = fullSide;
  double foot = c > 0 ? c / 2 - (b * b - a * a) / (2 * c) : 0;
  if (foot < 0 || foot > c) foot = c / 2;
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
    path.Bottom(to, false, length);
    if (relief) path.Relief();
    path.Fold();
  };
  auto sweepTop = [&](double from, double to) {
    int steps = static_cast<int>(std::lround(std::fabs(to - from)));
    for (int i = 1; i <= steps; ++i) path.Top(top(from + (to - from) * i / steps), true);
  };
  auto sweepBottom = [&](double from, double to) {
    int steps = static_cast<int>(std::lround(std::fabs(to - from)));
    for (int i = 1; i <= steps; ++i) path.Bottom(bottom(from + (to - from) * i / steps), true);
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
        flatSide(highCorner, firstHalf ? c - foot : fullSide);
        sweepTop(180, 90);
        break;
      case 2:
        flatSide(bottom(90), halfSide);
        sweepTop(90, 60);
        break;
      case 14:
        flatSide(lowCorner, halfSide);
        sweepTop(270, 180);
        break;
      default: {
        // Sections 3 to 13 alternate between the bottom half circle and the
        // top circle, 30 degrees at a time.
        int j = section - 3;  // 0 .. 10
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
    if (!last && (section == 1 || section == 2 || section == 3 || section == 14)) {
      ++ended;
      if (pieces == 4 || (pieces == 2 && ended == 2)) path.Split();
    }
  }
  return path;
}

}  // namespace

int DevelopCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                             std::vector<LaidGenerator>* laid) {
  LayStripPath(run, CircleToRectanglePath(work), laid);
  return 1;
}

int DevelopCircleToSlot(const TransformerParameters& work, const TransformerRun& run, std::vector<LaidGenerator>* laid) {
  LayStripPath(run, CircleToSlotPath(work), laid);
  return 1;
}

int DevelopSemiCircleToRectangle(const TransformerParameters& work, const TransformerRun& run,
                                 std::vector<LaidGenerator>* laid) {
  LayStripPath(run, SemiCircleToRectanglePath(work, run.relief > 0), laid);
  return 1;
}

}  // namespace korv
