#pragma once
// Control identifiers of the common library's templates for the fields that
// the dialog procedures find by their labels. Controls known by a number in
// the procedures themselves (OK 1, Cancel 2, 101, 184, ...) keep that
// number and are not repeated here. The procedures are in common/, the
// templates in the common resource library above it; the ids live here so
// that both include them downward.
namespace korv::kelvane::ids {

// COORD: the second value field (the first is 180).
inline constexpr int kCoordSecondField = 181;

// COPTIONS: the read-only material rows, the text fields and the check and
// radio buttons not numbered by the lead types (123-126, 131-134).
inline constexpr int kOptionsLeadInLength = 1110;
inline constexpr int kOptionsLeadInAngle = 1111;
inline constexpr int kOptionsLeadInExtensionCheck = 1112;
inline constexpr int kOptionsLeadOutLength = 1113;
inline constexpr int kOptionsLeadOutAngle = 1114;
inline constexpr int kOptionsLeadOutExtensionCheck = 1115;
inline constexpr int kOptionsOverrun = 1116;
inline constexpr int kOptionsMajorAnticlockwise = 1117;
inline constexpr int kOptionsMajorClockwise = 1118;
inline constexpr int kOptionsMinorAnticlockwise = 1119;
inline constexpr int kOptionsMinorClockwise = 1120;
inline constexpr int kOptionsKerfLeft = 1121;
inline constexpr int kOptionsKerfCentre = 1122;
inline constexpr int kOptionsKerfRight = 1123;
inline constexpr int kOptionsProximityCheck = 1124;
inline constexpr int kOptionsProximityDistance = 1125;
inline constexpr int kOptionsLowPowerGroup = 1126;
inline constexpr int kOptionsLowPowerPierce = 1127;
inline constexpr int kOptionsLowPowerCutting = 1128;
inline constexpr int kOptionsThickness = 1129;
inline constexpr int kOptionsProcess = 1130;
inline constexpr int kOptionsAsActive = 1131;
inline constexpr int kOptionsSave = 1132;
inline constexpr int kOptionsLoad = 1133;
inline constexpr int kOptionsLeadInExtension = 1134;
inline constexpr int kOptionsLeadOutExtension = 1135;

// POPTIONS.
inline constexpr int kProfileEraseConstruction = 1140;
inline constexpr int kProfileTolerance = 1141;
inline constexpr int kProfileFilletRadius = 1142;
inline constexpr int kProfileSingleElement = 1143;

// FILLET and CHAMFER: the size field, the remove button and the unused
// corner-relief check box of FILLET.
inline constexpr int kCornerSize = 1150;
inline constexpr int kCornerRemove = 1153;
inline constexpr int kCornerReliefCheck = 1154;

// IMPOPTS.
inline constexpr int kImportManual = 1160;
inline constexpr int kImportAutomatic = 1161;
inline constexpr int kImportAllLayers = 1162;
inline constexpr int kImportSelectedLayers = 1163;

// Query dialogs: the value fields, numbered from 1201 by row in the order
// each dialog lists them, so one number is a different row in each.
// POINT.
inline constexpr int kQueryPointXY = 1201;     // "X, Y:"
inline constexpr int kQueryPointPolar = 1202;  // "Magnitude, Angle:"
// LINEINF; LINESEG adds the rows from the start point on.
inline constexpr int kQueryLineDistance = 1201;  // "Distance from Datum:"
inline constexpr int kQueryLineAngle = 1202;
inline constexpr int kQueryLineStart = 1203;
inline constexpr int kQueryLineEnd = 1204;
inline constexpr int kQueryLineXLength = 1205;
inline constexpr int kQueryLineYLength = 1206;
inline constexpr int kQueryLineLength = 1207;
// CIRCLE; ARC has no area row but adds the rows from the start point on.
inline constexpr int kQueryCircleCentre = 1201;
inline constexpr int kQueryCircleRadius = 1202;
inline constexpr int kQueryCirclePerimeter = 1203;
inline constexpr int kQueryCircleArea = 1204;
inline constexpr int kQueryArcStartPoint = 1205;
inline constexpr int kQueryArcFinishPoint = 1206;
inline constexpr int kQueryArcStartAngle = 1207;
inline constexpr int kQueryArcFinishAngle = 1208;
// PROFILE1: the element counts, then the perimeters, each total, pre-cut
// and to be cut.
inline constexpr int kQueryProfileArea = 1201;
inline constexpr int kQueryProfileSize = 1202;
inline constexpr int kQueryProfileUsage = 1203;
inline constexpr int kQueryProfileElements = 1204;
inline constexpr int kQueryProfilePreCutElements = 1205;
inline constexpr int kQueryProfileToBeCutElements = 1206;
inline constexpr int kQueryProfilePerimeter = 1207;
inline constexpr int kQueryProfilePreCutPerimeter = 1208;
inline constexpr int kQueryProfileToBeCutPerimeter = 1209;
// QUERYPP (from the first pick to the second) and ICM (from the move's
// start to its end, then its cut type).
inline constexpr int kQueryFromPoint = 1201;
inline constexpr int kQueryToPoint = 1202;
inline constexpr int kQueryXDistance = 1203;
inline constexpr int kQueryYDistance = 1204;
inline constexpr int kQueryDistance = 1205;
inline constexpr int kQueryDirection = 1206;
inline constexpr int kQueryMoveCutType = 1207;
// QCOMP1, QUERY1 (a placed component) and QUERYGROUP (a placed group).
inline constexpr int kQueryName = 1201;
inline constexpr int kQueryDirectory = 1202;
inline constexpr int kQueryDescription = 1203;
inline constexpr int kQuerySize = 1204;
inline constexpr int kQueryArea = 1205;
inline constexpr int kQueryUsage = 1206;
inline constexpr int kQueryThickness = 1207;
inline constexpr int kQueryMaterialType = 1208;
inline constexpr int kQueryProcess = 1209;
inline constexpr int kQueryWeight = 1210;
inline constexpr int kQueryToBeCutLength = 1211;
inline constexpr int kQueryToBeCutCount = 1212;
inline constexpr int kQueryPreCutLength = 1213;
inline constexpr int kQueryPreCutCount = 1214;
inline constexpr int kQueryTotalLength = 1215;
inline constexpr int kQueryTotalCount = 1216;
inline constexpr int kQueryLineMarkLabel = 1217;
inline constexpr int kQueryLineMarkLength = 1218;
inline constexpr int kQueryLineMarkCount = 1219;
// Drilling rows: values 1220-1225 (marks, holes, slots, rectangles, sets,
// total), their labels 1260-1265; QUERY1 has no sets row.
inline constexpr int kQueryDrillValueFirst = 1220;
inline constexpr int kQueryDrillLabelFirst = 1260;
inline constexpr int kQueryPosition = 1226;
inline constexpr int kQueryAngle = 1227;
inline constexpr int kQueryMirror = 1228;
inline constexpr int kQueryQuantity = 1229;
inline constexpr int kQueryComponents = 1230;
inline constexpr int kQueryCustomPath = 1231;
// QSET: 24 optional rows, label 1270 + n and value 1300 + n, all hidden in
// the template.
inline constexpr int kQuerySetLabelFirst = 1270;
inline constexpr int kQuerySetValueFirst = 1300;
inline constexpr int kQuerySetRows = 24;

}  // namespace korv::kelvane::ids
