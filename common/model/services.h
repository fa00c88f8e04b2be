// What the element model needs from the program around it: drawing, message
// boxes, status texts, the wait cursor, a few settings and the hooks that the
// nesting program supplies.
//
// The model itself never draws or shows anything. Where an operation draws it
// takes a DrawSink pointer (null: draw nothing); the drawing layer implements
// the sink with the real element drawing. Message boxes and status texts go
// through the sinks held in ProgramContext; a null sink shows nothing.
#pragma once

#include <cstdint>
#include <string>

#include "common/model/point.h"
#include "common/model/tolerances.h"
#include "platform/win/message_sink.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;
struct DesignDatabase;

// A pen chosen by the drawing layer. kPenByState means: the element's own look
// (selected when it is active, normal otherwise).
using PenRef = const void*;
inline constexpr PenRef kPenByState = nullptr;

class DrawSink {
 public:
  virtual ~DrawSink() = default;
  // Draws one element with a pen (kPenByState: by the element's state).
  virtual void DrawElement(DesignDatabase& design, Element& element, PenRef pen) = 0;
  // The pen that removes an element from the screen.
  virtual PenRef ErasePen() const = 0;
  // Draws (draw) or erases the active-point circle, 5 pixels round the point.
  virtual void DrawMarkerCircle(const Point& centre, bool draw) = 0;
};

class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void ShowPrompt(int stringId) = 0;
  virtual void ShowError(int stringId) = 0;
  // Wait cursor on (true) or the previous cursor back (false).
  virtual void SetWaitCursor(bool on) = 0;
  // A free text on the prompt line ("Loaded nest file - ..."). A sink that
  // has no free-text line shows nothing: the texts only report progress.
  virtual void ShowStatusText(const std::string& /*text*/) {}
};

// Hooks that each program supplies, through its composition root.
//
// The slots without a body are the ones both CAD programs must fill: a
// program whose hooks leave one out does not compile, and a CAD program
// started without hooks is refused (CadProgram). Both programs answer them
// alike through CadProgramHooks (common/composition/cad_program_hooks.h).
//
// The slots with a body answer for the design program, which does without
// them: it has no nest, so no placed instances, stop markers, groups,
// offset parts or clearance check. The nesting program overrides them.
// `GenerateSetHoles` is the other way round: the nesting program places no
// hole sets and does without the drilling subsystem.
class ProgramHooks {
 public:
  virtual ~ProgramHooks() = default;
  // Loads the lead settings from a component that became the only selection.
  virtual void LoadLeadSettings(Element* component) = 0;
  // Fills the document's dimension style from the configured settings.
  virtual void ApplyConfiguredDefaults(DesignDatabase&) = 0;
  // Resets the view's shared extents box to the origin.
  virtual void InitExtents() = 0;
  // Pick tolerance in mm: the gravity field in pixels over the view scale.
  virtual double PickTolerance() = 0;

  virtual int SwapComponentGeometry(Element* /*definition*/) { return 0; }
  virtual Element* MakeOffsetPart(DesignDatabase&, Element* /*container*/, Element* /*element*/,
                                  double /*distance*/) {
    return nullptr;
  }
  virtual void FreeOffsetPart(DesignDatabase&, Element* /*container*/, Element* /*part*/) {}
  virtual Element* CreatePlacedInstance(DesignDatabase&, Element* /*definition*/, Point /*position*/,
                                        double /*angle*/, std::int8_t /*mirror*/,
                                        std::uint8_t /*enslaved*/, std::uint8_t /*archived*/,
                                        std::int32_t /*statusWord*/) {
    return nullptr;
  }
  virtual Element* CreateStopMarker(DesignDatabase&, Point /*position*/) { return nullptr; }
  virtual std::int32_t NumberNestEntities(Element* /*group*/) { return -1; }
  virtual int RunAutoClearanceCheck(void* /*window*/, DesignDatabase&, int /*report*/) { return -1; }
  virtual int IsReorderPick(const Element* /*element*/) { return 0; }
  virtual int LoadGroupDefinition(DesignDatabase&, Element* /*group*/) { return 0; }
  // Generates a non-random hole set's holes from its base point and
  // parameters (drilling). Without the drilling subsystem the set only gets
  // its extents reset to the empty box and keeps the holes it has.
  virtual void GenerateSetHoles(DesignDatabase&, Element* set);
  // Makes a group definition (kind 30) holding copies of the texts.
  virtual Element* CreateGroupDefinition(DesignDatabase& design, const std::string& drive,
                                         const std::string& directory, const std::string& name,
                                         const std::string& description, std::int32_t value);
};

// The answers for a document outside any running CAD program (the model's
// own tools and tests): lead settings stay, the dimension style stays
// zero, no view extents, the coincidence tolerance for picks. A CAD program
// never reaches these: it cannot start without its own hooks.
class BareModelHooks : public ProgramHooks {
 public:
  void LoadLeadSettings(Element* /*component*/) override {}
  void ApplyConfiguredDefaults(DesignDatabase&) override {}
  void InitExtents() override {}
  double PickTolerance() override { return kCoincidenceTolerance; }
};

// Called with a component or group definition just before its record is
// freed, so that tables keyed by definitions (the reference copies of placed
// instances) never keep a freed record. One listener for the program run.
using DefinitionFreedListener = void (*)(const Element* definition);
// Installs the listener (null: none) and returns the one it replaces.
DefinitionFreedListener SetDefinitionFreedListener(DefinitionFreedListener listener);
// Tells the listener that a definition's record is about to be freed.
void NotifyDefinitionFreed(const Element* definition);

// Called as a document goes away, so that program-wide state pointing at it
// (the document being drawn) is dropped. One listener for the program run.
using DesignDestroyedListener = void (*)(const DesignDatabase* design);
// Installs the listener (null: none) and returns the one it replaces.
DesignDestroyedListener SetDesignDestroyedListener(DesignDestroyedListener listener);
void NotifyDesignDestroyed(const DesignDatabase* design);

// Program-wide display state that libraries on both sides of the drawing
// read: the annotation commands switch it, drawing, picking and the extents
// of the view leave out what it hides.
struct DisplayState {
  bool showDimensions = true;  // dimensions (kinds 17 to 20) are shown
};
DisplayState& ProgramDisplay();

// Program-wide state and services that the shared model reaches. One per
// program run; a document points at it.
struct ProgramContext {
  MessageSink* messages = nullptr;
  StatusSink* status = nullptr;
  ProgramHooks* hooks = nullptr;  // null: the bare model's answers (BareModelHooks)
  // System setting ActiveEntities: first capacity of the active set (0 = 256).
  int activeEntities = 256;
  // Member of the current container after which new items are inserted.
  Element* cuttingInsertionPoint = nullptr;
  // Set by some placing commands of the nesting program.
  bool suspendMoveUpdate = false;
  std::int32_t nextCuttingOrder = 0;
  // Clearance between parts (mm) as the nesting program holds it.
  double clearance = 10.0;
};
}  // namespace korv
