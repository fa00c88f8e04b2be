#pragma once
// Identifiers of the common resource library's status-line prompts that a
// command of the design program or of the nesting program shows at one of
// its steps, where the prompt is not the command's own number plus a step
// (the commands' ids are in command_ids.h). Beside the commands' ids, so
// each command's prompts are named once, where a reader finds its number.
namespace korv {

// The design program's commands.
inline constexpr int kPromptEditSet = 4071;            // "Pick set to edit"
inline constexpr int kPromptSetIncludeExclude = 4073;  // "Pick a point on the active set to include/exclude"
inline constexpr int kPromptParallelDistance = 5265;   // "Enter distance of parallel line from reference line"
inline constexpr int kPromptCentreRadius = 6060;       // "Enter radius"
inline constexpr int kPromptTanTanRadius = 6215;       // "Enter radius"
inline constexpr int kPromptTanTanSide = 6220;         // "Pick side of circle centre"
inline constexpr int kPromptPointPointRadius = 6370;   // "Enter radius"
inline constexpr int kPromptConcentricDistance = 6465;  // "Enter distance of concentric circle from reference circle"
inline constexpr int kPromptPointTanRadius = 6565;     // "Enter radius"
inline constexpr int kPromptPointTanSide = 6570;       // "Pick side of circle centre"
inline constexpr int kPromptProfileStart = 7055;       // "Pick starting element"
inline constexpr int kPromptProfileNext = 7060;        // "Pick next element"
inline constexpr int kPromptProfileBreak = 7455;       // "Pick position to break profile"
inline constexpr int kPromptFixEndPoint = 7575;        // "Pick a point on the profile's active end"
inline constexpr int kPromptFreeEndPoint = 7585;       // "Pick the profile end point to free"
inline constexpr int kPromptOffsetSide = 7670;         // "Pick application side"
inline constexpr int kPromptOffsetDistance = 7675;     // "Enter offset"

// The nesting program's commands.
inline constexpr int kPromptDragIcmNode = 115;           // "Drag inter-component move to form new node"
inline constexpr int kPromptChangeProperties = 2705;     // "Select a valid entity to change it's properties"
inline constexpr int kPromptDimensionFirstPoint = 3155;  // "Pick first point for dimension"
inline constexpr int kPromptToggleDirection = 15065;     // "Pick component to toggle direction on"
inline constexpr int kPromptFeedToggle = 15075;          // "Select inter-component move to feed toggle"
// "Pick lead-in point (Ctrl-Pick to use the cutting parameters of Options/Component)"
inline constexpr int kPromptLeadInPoint = 15155;

}  // namespace korv
