// Copies of the selection under a family of transforms (single, along a
// line, along an arc, on a grid) and the move of the selection in place.
//
// CopySettings hold the choices of the copy dialogs for the program's run;
// CopyTransform is the transform of one place of the family, rebuilt for
// every place. New copies are gathered in the document's copy list and then
// become the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/annot_core/frame_services.h"
#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

// Dialog controls.
inline constexpr std::uint16_t kMirrorNone = 179;
inline constexpr std::uint16_t kMirrorX = 180;
inline constexpr std::uint16_t kMirrorY = 181;
inline constexpr std::uint16_t kMirrorLine = 182;
inline constexpr std::uint16_t kRotateThenMirror = 114;
inline constexpr std::uint16_t kMirrorThenRotate = 115;

inline constexpr int kControlScale = 104;
inline constexpr int kControlRotation = 159;
inline constexpr int kControlQuantity1 = 184;
inline constexpr int kControlQuantity2 = 187;
inline constexpr int kControlRotateEntities = 114;

// Copies above this many ask first.
inline constexpr long long kCopyQuestionLimit = 1000;
inline constexpr const char kCopyQuestionFormat[] =
    "This copy operation will produce %lld entities\nDo you want to continue?";

struct CopySettings {
  std::uint16_t mirror = kMirrorNone;
  std::uint16_t rotateCopies = 1;
  std::uint16_t mirrorOrder = kRotateThenMirror;
  double scale = 1.0;
  std::int32_t quantity1 = 2;
  std::int32_t quantity2 = 2;
  double rotation = 0.0;  // degrees
  std::int32_t command = 0;
  std::uint16_t stagedMirror = kMirrorNone;
  std::uint16_t stagedOrder = kRotateThenMirror;
  // The axis of mirror choice Line: set only while the command that picked
  // it copies or moves, since the settings outlive every design.
  Element* mirrorLine = nullptr;
};

struct CopyTransform {
  double angle = 0.0;  // radians
  double sin = 0.0;
  double cos = 1.0;
  Point offset{};
  Point centre{};
  Point arcPoint{};
};

CopySettings& GetCopySettings();
CopyTransform& GetCopyTransform();

void BuildCopyTransform(const Point& ref1, const Point& dest1, const Point& ref2,
                        const Point& dest2, int i, int j);
Point ApplyCopyTransform(const Point& point);
Point MirrorPoint(const Point& point);
double MirrorAngle(double degrees);
double MirrorSense(double degrees);
double NormaliseDegrees(double degrees);
bool IsCopyArcMode();

// checkWindow: owner of the after-edit check's messages, or null for none.
void CopyActiveSet(DrawSink* dc, DesignDatabase& design, const Point& ref1, const Point& dest1,
                   const Point& ref2, const Point& dest2, void* checkWindow);
void TransformActiveSet(DrawSink* dc, DesignDatabase& design, const Point& ref, const Point& dest,
                        void* checkWindow);

Element* CopyProfile(DrawSink* dc, DesignDatabase& design, Element* profile, bool exact);
Element* CopyElement(DrawSink* dc, DesignDatabase& design, Element* element);
Element* CopyHoleSet(DrawSink* dc, DesignDatabase& design, Element* set);
Element* CopyPlacedInstance(DrawSink* dc, DesignDatabase& design, Element* instance);
void TransformElement(DrawSink* dc, DesignDatabase& design, Element* element);
void TransformHoleSet(Element* set);

// Marks which selected inter-cut moves are copied ('A') or dropped from the
// selection ('I'); order holds active-set indexes in member-list order.
void FilterInterCutMoves(DrawSink* dc, DesignDatabase& design, const std::vector<int>& order,
                         std::string& marks);
void ReattachInterCutMoves(DrawSink* dc, DesignDatabase& design, Element* element);

// The copy list.
void ResetCopyList(DesignDatabase& design);
void DiscardCopyList(DesignDatabase& design);
void AppendToCopyList(DesignDatabase& design, Element* element);
void ActivateCopyList(DrawSink* dc, DesignDatabase& design);

void BeginElementDuplicate(Element* element);
Element* EndElementDuplicate();

// The copy dialogs' fields as their controls show them.
struct CopyDialogFields {
  std::string scale;       // 104
  std::string rotation;    // 159
  std::string quantity1;   // 184
  std::string quantity2;   // 187
  bool rotateCopies = false;  // check box 114 of the arc copy
  bool scaleEnabled = true;   // the nesting program offers no scale
  bool mirrorsEnabled = true; // nor any mirror but None
};

// Opening: stores the command, fills the fields and stages the radio choices.
CopyDialogFields OpenCopyDialog(int command);
// The radio buttons 179 to 182 (mirror) and, for 2150 and 2350, 114 and 115.
void ClickCopyDialogRadio(int control);
// OK: the fields go into CopySettings by the command's rules.
void ApplyCopyDialog(int command, const CopyDialogFields& fields);

// The copy and move commands' clicks. The dialog runner shows the command's
// dialog and returns 1 for OK (having applied it) or 0 for Cancel. Returns
// the next step; after the operation the command switches to Select.
using CopyDialogRunner = std::function<int(int command)>;
int CopyCommandStep(int command, int step, DrawSink* dc, DesignDatabase& design,
                    const Point& point, const CopyDialogRunner& runDialog);

}  // namespace korv
