#pragma once
// Command identifiers of both CAD programs. Each is the WM_COMMAND value of a
// menu item, accelerator, toolbar or status-line button, and the identifier
// of the status text shown while the command runs. The menus and
// accelerators of the common library, the plug-ins' menu installers, the
// toolbar, the status line and the dispatchers all name them from here.
// They live below the resource library that carries them and the programs
// and plug-ins that dispatch them, so each of those includes them downward.
namespace korv {

// Snap modes: picking them from the floating menu or by key makes them the
// current mode of point picking.
enum SnapModeId : int {
  kSnapSearch = 50,
  kSnapIntersect = 100,
  kSnapKeyboard = 150,
  kSnapCentre = 200,
  kSnapBisect = 250,
  kSnapEndpoint = 300,
  kSnapFreehand = 350,
  kSnapPickElement = 400,
  kSnapQuadrant = 415,
  kSnapAngleReference = 425,
};

// File and program.
inline constexpr int kCommandFileNew = 1050;
inline constexpr int kCommandFileOpen = 1100;
inline constexpr int kCommandFileSave = 1150;
inline constexpr int kCommandFilePrint = 1250;
inline constexpr int kCommandExit = 1300;
inline constexpr int kCommandPostProcess = 1400;
inline constexpr int kCommandPlateSize = 1550;
inline constexpr int kCommandImport = 1600;
inline constexpr int kCommandExport = 1650;
inline constexpr int kCommandPrintArea = 1700;
inline constexpr int kCommandRunMacro = 900;

// View.
inline constexpr int kCommandZoomIn = 500;      // "Zoom in on drawing"
inline constexpr int kCommandZoomOut = 550;     // "Zoom out of drawing"
inline constexpr int kCommandZoomLast = 600;    // "Recall last zoom area"
inline constexpr int kCommandRealSize = 650;    // "Unzoom to real size"
inline constexpr int kCommandPanOut = 700;      // "Pan out of drawing"
inline constexpr int kCommandRefresh = 750;     // "Refresh display"
inline constexpr int kCommandZoomAll = 800;     // "Zoom to show all elements"
inline constexpr int kCommandZoomActive = 810;  // "Zoom to show all active elements"
inline constexpr int kCommandTranslate = 835;   // "Translate current view"

// Ortho: the status-line button cycles the modes; the keys set one.
inline constexpr int kCommandOrthoButton = 850;
inline constexpr int kCommandOrthoOff = 855;
inline constexpr int kCommandOrthoHorizontal = 860;
inline constexpr int kCommandOrthoVertical = 865;
inline constexpr int kCommandOrthoNearest = 870;

// Selection and editing.
inline constexpr int kCommandEditIcm = 110;  // "Select inter-component move to edit"
inline constexpr int kCommandTransformPlate = 111;
inline constexpr int kCommandDrag = 450;
inline constexpr int kCommandPickPitch = 475;
inline constexpr int kCommandAddGroup = 1900;
inline constexpr int kCommandGroupPathEdit = 1930;
inline constexpr int kCommandSelect = 2050;
inline constexpr int kCommandCopySingle = 2150;
inline constexpr int kCommandCopyLine = 2200;
inline constexpr int kCommandCopyArc = 2250;
inline constexpr int kCommandCopyGrid = 2300;
inline constexpr int kCommandMove = 2350;
inline constexpr int kCommandDelete = 2400;
inline constexpr int kCommandActivePoint = 2500;
inline constexpr int kCommandAddComponent = 2600;
inline constexpr int kCommandActivateAll = 2650;
inline constexpr int kCommandPlaceEntity = 2700;  // "Change the position and orientation of an entity"
inline constexpr int kCommandQueryEntity = 3100;

// Dimensions.
inline constexpr int kCommandDimensionLine = 3150;
inline constexpr int kCommandDimensionRadius = 3200;
inline constexpr int kCommandDimensionAngle = 3250;
inline constexpr int kCommandDimensionDiameter = 3300;
inline constexpr int kCommandShowDimensions = 3356;

// Hole sets.
inline constexpr int kCommandRectangularSet = 4060;
inline constexpr int kCommandCircularSet = 4062;
inline constexpr int kCommandLinearSet = 4064;
inline constexpr int kCommandGridSet = 4066;
inline constexpr int kCommandRandomSet = 4068;
inline constexpr int kCommandEditSet = 4070;
inline constexpr int kCommandSetIncludeExclude = 4072;

// Lines and circles.
inline constexpr int kCommandLinePointPoint = 5050;
inline constexpr int kCommandHorizontalLine = 5100;
inline constexpr int kCommandVerticalLine = 5150;
inline constexpr int kCommandNormalPair = 5200;
inline constexpr int kCommandParallelLine = 5250;
inline constexpr int kCommandLinePointAngle = 5300;
inline constexpr int kCommandLineCircleAngle = 5350;
inline constexpr int kCommandLineCircleCircle = 5400;
inline constexpr int kCommandLinePointCircle = 5450;
inline constexpr int kCommandProfileElementLine = 5500;
inline constexpr int kCommandRectangle = 5550;
inline constexpr int kCommandLineType = 5600;
inline constexpr int kCommandCircleCentreRadius = 6050;
inline constexpr int kCommandCircleTanTanRadius = 6200;
inline constexpr int kCommandCircleType = 6500;

// Profiles and components.
inline constexpr int kCommandProfileNew = 7050;
inline constexpr int kCommandProfileResume = 7100;
inline constexpr int kCommandProfileClose = 7400;
inline constexpr int kCommandProfileBreak = 7450;
inline constexpr int kCommandProfileRemoveLast = 7550;
inline constexpr int kCommandPickPrecut = 7590;
inline constexpr int kCommandFillet = 7600;
inline constexpr int kCommandChamfer = 7650;
inline constexpr int kCommandOffsetProfile = 7660;
inline constexpr int kCommandComponentNew = 8050;
inline constexpr int kCommandComponentMajor = 8300;
inline constexpr int kCommandComponentMinor = 8350;
inline constexpr int kCommandLineMarking = 8380;
inline constexpr int kCommandHoleSet = 8390;
inline constexpr int kCommandComponentPostProcess = 8400;
inline constexpr int kCommandDrillingDatum = 8410;

// Debug and help.
inline constexpr int kCommandDumpDatabase = 9050;
inline constexpr int kCommandTestLines = 9100;
inline constexpr int kCommandHelpTopics = 10050;
inline constexpr int kCommandHelpOnHelp = 10100;

// Nest texts, fill and cutting order.
inline constexpr int kCommandAddText = 13050;
inline constexpr int kCommandChangeText = 13100;
inline constexpr int kCommandName = 13150;
inline constexpr int kCommandHeadSpacing = 13200;
inline constexpr int kCommandFill = 14050;
inline constexpr int kCommandPattern = 14200;
inline constexpr int kCommandChangeCuttingOrder = 15050;
inline constexpr int kCommandCuttingDirection = 15060;
inline constexpr int kCommandRapidFeed = 15070;
inline constexpr int kCommandLeadIn = 15150;
inline constexpr int kCommandEnslave = 15300;
inline constexpr int kCommandFree = 15350;
inline constexpr int kCommandAddStop = 15400;
inline constexpr int kCommandAnalysis = 15450;
inline constexpr int kCommandArchive = 15500;
inline constexpr int kCommandUnarchive = 15550;
inline constexpr int kCommandAddStart = 8500;

// Options.
inline constexpr int kCommandComponentOptions = 16100;
inline constexpr int kCommandDisplayOptions = 16150;
inline constexpr int kCommandNestOptions = 16250;
inline constexpr int kCommandToolbarOption = 16260;
inline constexpr int kCommandTooltipsOption = 16270;
inline constexpr int kCommandDimensionOptions = 16300;
inline constexpr int kCommandImportOptions = 16350;

// Further commands of the nesting program.
inline constexpr int kCommandRestoreFeedback = 512;
inline constexpr int kCommandFileSaveAs = 1200;
inline constexpr int kCommandPlateUsage = 1500;
inline constexpr int kCommandSkeleton = 1560;
inline constexpr int kCommandCreateGroup = 1910;
inline constexpr int kCommandDissolveGroup = 1920;
inline constexpr int kCommandDeleteGroupPath = 1990;
inline constexpr int kCommandQueryPointToPoint = 3050;
inline constexpr int kCommandSanityCheck = 9200;
inline constexpr int kCommandShowBounces = 9250;
inline constexpr int kCommandAbout = 10150;
inline constexpr int kCommandClearPath = 15040;
inline constexpr int kCommandFinishReorder = 15100;
inline constexpr int kCommandReorderStep = 15110;
inline constexpr int kCommandResetLeadIn = 15200;
inline constexpr int kCommandClearanceCheck = 15600;
inline constexpr int kCommandUserOptions = 16200;
// Design program: editing, points, circles, profiles and components.
inline constexpr int kCommandRecentFirst = 1301;  // the four recent files, 1301 to 1304
inline constexpr int kCommandRecentLast = 1304;
inline constexpr int kCommandTrimExtend = 2450;   // the Trim and Extend items
inline constexpr int kCommandAutoTrim = 2470;
inline constexpr int kCommandPointSingle = 4050;
inline constexpr int kCommandCircleCentreTangent = 6100;
inline constexpr int kCommandCircleCentreEdge = 6150;
inline constexpr int kCommandCircleLineLineLine = 6250;
inline constexpr int kCommandCirclePointPointPoint = 6300;
inline constexpr int kCommandCirclePointPointRadius = 6350;
inline constexpr int kCommandCirclePointPointTangent = 6400;  // grayed: not offered
inline constexpr int kCommandCircleConcentric = 6450;
inline constexpr int kCommandCirclePointTanRadius = 6550;
inline constexpr int kCommandProfileElementArc = 6600;
inline constexpr int kCommandProfileDissolve = 7150;
inline constexpr int kCommandProfileReverse = 7500;
inline constexpr int kCommandFixEndPoint = 7570;
inline constexpr int kCommandFreeEndPoint = 7580;
inline constexpr int kCommandMakeSpline = 7700;
inline constexpr int kCommandAutoProfile = 7750;
inline constexpr int kCommandComponentDissolve = 8150;
inline constexpr int kCommandComponentSelect = 8200;
inline constexpr int kCommandListComponents = 8250;
inline constexpr int kCommandProfileOptions = 16050;

// Standard profiles (Profile/Standard) and the shape developments the
// shape-library plug-in adds to the Profile menu.
inline constexpr int kCommandStandardRectangle = 7250;
inline constexpr int kCommandStandardCircle = 7300;
inline constexpr int kCommandStandardSlot = 7350;
inline constexpr int kCommandStandardSegment = 7800;
inline constexpr int kCommandStandardCone = 7850;
inline constexpr int kCommandStandardEllipse = 7900;
inline constexpr int kCommandShapeOptions = 7925;
inline constexpr int kCommandRightCylinder = 7930;
inline constexpr int kCommandObliqueCylinder = 7940;
inline constexpr int kCommandRightCone = 7950;
inline constexpr int kCommandObliqueCone = 7960;
inline constexpr int kCommandTransformer = 7970;
inline constexpr int kCommandLobsterBack = 7980;
}  // namespace korv
