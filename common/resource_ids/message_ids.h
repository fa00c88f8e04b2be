#pragma once
// Identifiers of the common resource library's strings that more than one
// place shows, or that both CAD programs show alike: the status line's
// errors, texts and prompts, the prompts of the menu bars' pop-ups,
// captions and printed headings. They live below the resource library that
// carries the texts and the programs and plug-ins that show them, so each
// of those names them from here; an identifier that one place alone shows
// is named beside the code that shows it.
namespace korv {

// The status line's prompt while a pop-up of a menu bar is open.
inline constexpr int kPromptMenuFile = 1000;          // "File Operations"
inline constexpr int kPromptMenuEdit = 2000;          // "Edit existing elements"
inline constexpr int kPromptMenuQuery = 3000;         // "Query functions"
inline constexpr int kPromptMenuPoints = 4000;        // "Point Definitions"
inline constexpr int kPromptMenuLines = 5000;         // "Line definitions"
inline constexpr int kPromptMenuCircles = 6000;       // "Circle definitions"
inline constexpr int kPromptMenuProfiles = 7000;      // "Profile definition"
inline constexpr int kPromptMenuComponents = 8000;    // "Component definition"
inline constexpr int kPromptMenuDebug = 9000;         // "*** For Orvane use only ***"
inline constexpr int kPromptMenuHelp = 10000;         // "Help commands"
inline constexpr int kPromptMenuAnnotation = 13000;   // "Annotation functions"
inline constexpr int kPromptMenuRepeat = 14000;       // "Repeat active components across nest"
inline constexpr int kPromptMenuCutting = 15000;      // "Change cut information for nest"
inline constexpr int kPromptMenuOptions = 16000;      // "Change parameters for mouse, display etc"
inline constexpr int kPromptMenuDirections = 16025;   // "Change directions of components on nest"
inline constexpr int kPromptMenuGroups = 16030;       // "Group Definition"

// Prompts and texts of the status line.
inline constexpr int kPromptDragElement = 455;        // "Drag element to required position (SPACE to add boundary)"
inline constexpr int kPromptPrintArea = 1705;         // "Pick area to print"
inline constexpr int kStatusProfileCompleted = 7405;  // "Profile completed"

// Errors of the status line and of message boxes.
inline constexpr int kErrorNoElement = 50000;                 // "Can't find an element"
inline constexpr int kErrorNotPossible = 50050;               // "Construction not possible"
inline constexpr int kErrorNoPoint = 50110;                   // "Can't find a point"
inline constexpr int kErrorNoIntersection = 50130;            // "Can't find an intersection"
inline constexpr int kErrorNoComponent = 50200;               // "Can't find a component"
inline constexpr int kErrorNoProfile = 50230;                 // "Can't find a profile"
inline constexpr int kErrorOutOfMemory = 50520;               // "Not enough memory %s\nFree memory by ..."
inline constexpr int kErrorUnsupportedPostProcessor = 50530;  // "Unsupported Post Processor type\nAbandoning ..."
inline constexpr int kErrorNoHoleSet = 50730;                 // "Can't find a hole set"

// Menu texts, captions and printed headings.
inline constexpr int kStringShapeLibraryMenu = 7920;     // "Shape Development Library."
inline constexpr int kStringPlateSize = 30070;           // "Plate Size"
inline constexpr int kStringHardcopyHeading = 30400;     // the heading of a printed drawing or drilling listing
inline constexpr int kStringCompensatedProgram = 30600;  // "Compensated program.  A Nozzle Size of"
inline constexpr int kStringCompensatedUnit = 30610;     // "MM must be used"

}  // namespace korv
