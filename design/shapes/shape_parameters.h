// The parameter records of the sheet-metal shapes the design program
// develops flat, the options shared by every development, and the one
// program-wide record that holds them between uses of the dialogs.
//
// Each record starts with the dialog's defaults and keeps the last accepted
// (or last checked) values for the program run; nothing here is written to
// a file except the options, which live in the user settings.
#pragma once

#include <cstdint>
#include <optional>

namespace korv {

// Radio-button numbers the records store, as the dialogs number them.
inline constexpr int kMeasureHighPoint = 400;  // right end: +10
inline constexpr int kMeasureLowPoint = 401;
inline constexpr int kMeasureMidPoint = 402;
inline constexpr int kMeasureCylinderCentre = 403;  // "Cyl c/l intersect"
inline constexpr int kRightEndOffset = 10;          // 410-413 mirror 400-403
inline constexpr int kLeftContourPlane = 440;
inline constexpr int kLeftContourCylinder = 441;
inline constexpr int kRightContourPlane = 442;
inline constexpr int kRightContourCylinder = 443;
inline constexpr int kDimensionInside = 430;
inline constexpr int kDimensionCentreline = 431;
inline constexpr int kDimensionOutside = 432;
inline constexpr int kLobsterObliqueMethod = 620;
inline constexpr int kLobsterRightMethod = 621;
inline constexpr int kSeamInside = 650;
inline constexpr int kSeamOutside = 651;
inline constexpr int kSeamAlternate = 652;
inline constexpr int kTopCircle = 500;
inline constexpr int kTopSlot = 501;
inline constexpr int kTopRectangle = 502;
inline constexpr int kBottomSlot = 510;
inline constexpr int kBottomSemiRectangle = 511;
inline constexpr int kBottomRectangle = 512;

struct RightCylinderParameters {
  int leftMeasuringPoint = kMeasureHighPoint;
  int rightMeasuringPoint = kMeasureHighPoint + kRightEndOffset;
  int leftContour = kLeftContourPlane;
  int rightContour = kRightContourPlane;
  int dimensionSide = kDimensionCentreline;
  double length = 1000;
  double diameter = 500;
  double thickness = 0;
  double seamAngle = 0;
  double finishAngle = 0;
  double angleA = 10;       // left end plane / connecting cylinder
  double angleA2 = 20;      // right end (A')
  double angleB = 0;        // left high point
  double angleB2 = 0;       // right high point (B')
  double dimC = 600;        // left connecting cylinder's diameter
  double dimC2 = 600;
  double dimD = 0;          // left connecting cylinder's centre-line offset
  double dimD2 = 50;
};

struct ObliqueCylinderParameters {
  int leftMeasuringPoint = kMeasureHighPoint;
  int rightMeasuringPoint = kMeasureHighPoint + kRightEndOffset;
  int dimensionSide = kDimensionCentreline;
  double length = 1000;
  double xDiameter = 100;
  double yDiameter = 200;
  double thickness = 0;
  double seamAngle = 0;
  double angleA = 30;
  double angleA2 = 20;
};

struct TransformerParameters {
  int topShape = kTopCircle;
  int bottomShape = kBottomSlot;
  int dimensionSide = kDimensionCentreline;
  int pieces = 1;
  double height = 1000;
  double thickness = 0;
  int seamAngle = 0;
  double topDiameter = 500;
  double bottomDiameter = 450;
  double topX = 500;
  double topY = 600;
  double bottomX = 1000;
  double bottomY = 1100;
  double offsetX = 0;
  double offsetY = 0;
  int sideCut = 1;
  int cornerRelief = 0;
  double reliefSize = 0;
  double bendRadius = 0;
  double inclinedAngle = 0;
};

struct ObliqueConeParameters {
  double smallDiameter = 400;
  double height = 800;
  double largeDiameter = 500;
  double offset = 250;
  double thickness = 0;
  double seamAngle = 0;
  double finishAngle = 0;
  int dimensionSide = kDimensionCentreline;
};

struct LobsterBackParameters {
  int method = kLobsterObliqueMethod;
  double diameter = 500;
  double thickness = 0;
  int dimensionSide = kDimensionCentreline;
  int pieces = 3;
  double bendRadius = 1000;
  double bendAngle = 90;
  int seamOption = kSeamAlternate;
};

struct RightConeParameters {
  double height = 1000;
  int fullHeight = 1;
  double smallDiameter = 400;
  double largeDiameter = 800;
  double topHighAngle = 0;
  double bottomHighAngle = 0;
  double topCutAngle = 10;
  double bottomCutAngle = 20;
  double thickness = 0;
  double seamAngle = 0;
  double finishAngle = 0;
  int dimensionSide = kDimensionCentreline;
};

// The standard profiles' numbers (lengths in mm, angles in degrees, the
// ellipse's partial parameters in radians).
struct StandardProfileParameters {
  double rectLength = 100;
  double rectHeight = 50;
  double rectCornerRadius = 10;
  double rectAngle = 0;
  double slotDistance = 100;
  double slotWidth = 50;
  double slotAngle = 0;
  double segmentOuterRadius = 150;
  double segmentInnerRadius = 100;
  double segmentAngle = 90;
  int segmentRadiusEnds = 0;
  double coneSmallDiameter = 100;
  double coneLargeDiameter = 150;
  double coneHeight = 100;
  int conePieces = 1;
  double ellipsePrimary = 200;
  double ellipseSecondary = 100;
  double ellipseAngle = 0;
  bool ellipsePartial = false;
  double ellipseStart = 0;
  double ellipseEnd = 0;
  bool ellipseElementsOnly = false;
};

// The settings every development reads ([SDLOption] of the user settings).
struct DevelopmentOptions {
  double accuracy = 0.1;       // chord tolerance in mm; 0: whole-degree steps
  double separationGap = 10.0; // between pieces laid out side by side
  double textSize = 80.0;      // label height; 0 or less: no labels
  bool show3D = false;         // a successful Check opens the 3D viewer
};

// The options as the user settings hold them, and back.
DevelopmentOptions CurrentDevelopmentOptions();
void StoreDevelopmentOptions(const DevelopmentOptions& options);

// The shape the 3D viewer shows.
enum ViewerShape : int {
  kViewerRightCylinder = 0,
  kViewerObliqueCylinder = 1,
  kViewerRightCone = 2,
  kViewerObliqueCone = 3,
  kViewerTransformer = 4,
  kViewerLobsterBack = 5,
};

// The working copy a successful check leaves for the development and the
// 3D viewer, with the material thickness applied; absent when there is none.
template <typename Parameters>
using ParameterWorkCopy = std::optional<Parameters>;

// Everything the shape library keeps for the program run.
struct ShapeLibraryState {
  RightCylinderParameters rightCylinder;
  ObliqueCylinderParameters obliqueCylinder;
  RightConeParameters rightCone;
  ObliqueConeParameters obliqueCone;
  TransformerParameters transformer;
  LobsterBackParameters lobsterBack;
  StandardProfileParameters standard;

  // Work copies a successful check leaves for the development and the 3D
  // viewer, the thickness already applied.
  ParameterWorkCopy<ObliqueCylinderParameters> obliqueCylinderCopy;
  ParameterWorkCopy<RightConeParameters> rightConeCopy;
  ParameterWorkCopy<ObliqueConeParameters> obliqueConeCopy;
  ParameterWorkCopy<LobsterBackParameters> lobsterBackCopy;
  ParameterWorkCopy<TransformerParameters> transformerCopy;

  std::int32_t developmentError = 0;  // code of the last check
  // Relief corners the last transformer development could not fit beside
  // their neighbours, left sharp.
  int refusedReliefs = 0;
  int viewerShapeIndex = kViewerRightCylinder;
  // The 3D viewer's drawing style, kept from one opening to the next:
  // 0 Normal, 1 Hidden Line, 2 Solid, 3 Shading.
  int viewerStyle = 1;
};

// The program-wide record, reached from this one place.
ShapeLibraryState& ShapeState();

// The transformer variant of a top and bottom shape pair: circle over slot
// 3, circle over semi-rectangle 4, circle over rectangle 2, rectangle over
// rectangle 1, anything else 0 (not available).
int GetTransformerVariant(const TransformerParameters& parameters);
int GetTransformerVariant();

}  // namespace korv
