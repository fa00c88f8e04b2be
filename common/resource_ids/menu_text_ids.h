#pragma once
// Identifiers of the common resource library's strings that the plug-ins
// load as the texts of the menu items they add (the items' commands are in
// command_ids.h).
namespace korv {

// Gulvane, dimensioning.
inline constexpr int kMenuTextDimensionLine = 30270;      // "Dimension &Line"
inline constexpr int kMenuTextDimensionRadius = 30280;    // "Dimension &Radius"
inline constexpr int kMenuTextDimensionAngle = 30290;     // "Dimension &Angle"
inline constexpr int kMenuTextDimensionDiameter = 30300;  // "Dimension &Diameter"
inline constexpr int kMenuTextDimensionOptions = 30310;   // "&Dimensions..."
inline constexpr int kMenuTextShowDimensions = 30320;     // "&Show Dimensions"

// Brakmun, DXF.
inline constexpr int kMenuTextImportOptions = 30340;  // "&Import..."
inline constexpr int kMenuTextExport = 30360;         // "&Export..."

// Hethrow, line marking.
inline constexpr int kMenuTextLineMarking = 30500;  // "&Line Marking"

// Cobbrin, drilling extensions.
inline constexpr int kMenuTextRectangularSet = 30501;     // "&Rectangular Set"
inline constexpr int kMenuTextCircularSet = 30502;        // "&Circular Set"
inline constexpr int kMenuTextLinearSet = 30503;          // "&Linear Set"
inline constexpr int kMenuTextGridSet = 30504;            // "&Grid Set"
inline constexpr int kMenuTextRandomSet = 30505;          // "R&andom Set"
inline constexpr int kMenuTextEditSet = 30506;            // "&Edit Set"
inline constexpr int kMenuTextSetIncludeExclude = 30507;  // "&Include/Exclude"
inline constexpr int kMenuTextHoleSet = 30508;            // "&Hole Set"
inline constexpr int kMenuTextPostProcess = 30509;        // "Post Pro&cess..."
inline constexpr int kMenuTextDrillingDatum = 30510;      // "Drilling D&atum"

}  // namespace korv
