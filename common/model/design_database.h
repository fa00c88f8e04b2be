// The document of either CAD program: a design or a nest.
//
// It holds the doubly linked list of top-level elements, the element count
// with the 100000-element warning, the modified flag, the document's names,
// the current container (nest header) that receives placed items, the copy
// list, extents, the selection, the active point, the undo history, the
// dimension style and the drag frame.
//
// Invariant: the element list holds only records of kinds 1, 2, 3, 5, 6, 8,
// 14, 17, 18, 19, 20, 27 and 30. Profile elements, component elements,
// descriptions, holes, group paths and container members lie in their
// owners' lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/model/element.h"
#include "common/model/element_store.h"
#include "common/model/empty_box.h"
#include "common/model/point.h"
#include "common/model/services.h"

namespace korv {

class ActivePointMarker;
class UndoHistory;

// Unit codes, as the part files record them: the numbers of the Save As
// dialog's millimetres and inches buttons.
inline constexpr std::int32_t kUnitsMillimetres = 164;
inline constexpr std::int32_t kUnitsInches = 165;

// Element count above which the document warns that saving makes a very
// large file.
inline constexpr std::int32_t kElementWarningLimit = 100000;

// Longest drive, directory, name and proposed name the document keeps.
inline constexpr std::size_t kDocumentTextLength = 50;

// Message box texts of the element-count warning; kept byte for byte.
inline constexpr const char kElementWarningCaption[] = "Orvane Korvaline";
inline constexpr const char kElementWarningText[] =
    "SERIOUS WARNING:\n"
    "\n"
    "The number of entities in your design has exceeded 100000.\n"
    "Saving your design will result in a very large file.\n"
    "\n"
    "Please reduce the number of drawing entities.\n"
    "You will be notified again when the design is safe to save.";
inline constexpr const char kElementSafeText[] =
    "INFORMATION:\n"
    "\n"
    "The number of entities in your design is now below 100000.\n"
    "Saving your design is now safe.";

struct DimensionStyle {
  double textSize = 0.0;
  double leaderOffset = 0.0;
  double leaderExtension = 0.0;
  double arrowSize = 0.0;
  double arrowAngle = 0.0;  // degrees
  std::int32_t decimalPlaces = 0;
};

struct ActiveSet {
  std::vector<Element*> entries;  // size is the capacity; [0, count) in use
  std::int32_t count = 0;
  std::int32_t capacity = 0;
};

struct DesignDatabase {
  DesignDatabase();
  ~DesignDatabase();
  DesignDatabase(const DesignDatabase&) = delete;
  DesignDatabase& operator=(const DesignDatabase&) = delete;

  // Where the document's records live; it goes last, after every record.
  ElementStore store;

  // Program-wide services and state; never null (documents made without one
  // share a default context of the design program with no sinks).
  ProgramContext* program;

  std::unique_ptr<ActivePointMarker> marker;
  std::unique_ptr<UndoHistory> undo;
  std::string drive;
  std::string directory;
  std::string name;
  std::string numberFormat;      // printf format of dimension values, "%.2f"
  std::uint8_t modified = 0;
  std::string proposedName;
  // The drive and directory are the user settings' design folder, taken by
  // a Save As or a naming the user left on the folder it opened on rather
  // than chosen: a file there that cannot be written is told with where
  // they came from.
  bool folderFromSettings = false;
  std::int32_t elementCount = 0;
  std::int32_t warningFlag = 1;  // 1: the 100000-element warning is armed
  std::int32_t setCount = 0;
  Element* first = nullptr;      // the element list
  Element* last = nullptr;
  Element* container = nullptr;  // current container (a NEST record) or none
  Element* copyFirst = nullptr;  // the copy list
  Element* copyLast = nullptr;
  std::uint32_t spare[2] = {0, 0};
  Point lowerLeft = kEmptyBoxLowerLeft;   // extents
  Point upperRight = kEmptyBoxUpperRight;
  ActiveSet activeSet;
  std::int32_t units = kUnitsMillimetres;
  DimensionStyle dimensionStyle;
  // The plate the design was drawn for, where a file told it (a DSTV file's
  // header): its thickness in millimetres, 0 when not known, and its
  // material grade. Component/New proposes the plate type that fits it,
  // and a post says when the component's plate differs from it.
  double plateThickness = 0;
  std::string plateGrade;
  // Drag frame corners: bottom-left, bottom-right, top-left, top-right.
  Point dragFrame[4] = {};
};

// Document lifecycle. ConstructDesign binds the document to its program
// context (the design program's defaults when null) and initialises it.
void ConstructDesign(DesignDatabase& design, ProgramContext* program = nullptr);
void ResetDesign(DesignDatabase& design);
void DestroyDesign(DesignDatabase& design);
// Frees every record, the marker, the undo history, the active set and the
// texts. Always ends with an empty element list.
void ClearDesign(DesignDatabase& design);
// Writes the number format from the decimal places ("%.1f" for one place).
void BuildNumberFormat(DesignDatabase& design);

// The three record primitives.
// Makes a zero-filled, numbered record of the kind, linked nowhere.
Element* AllocateElement(DesignDatabase& design, int kind);
// AllocateElement, then appends the record to the element list.
Element* AppendElement(DesignDatabase& design, int kind);
// Frees a record of the element list; returns the record that followed it.
// A record with a use count above 0 stays in the list.
Element* ReleaseElement(DesignDatabase& design, Element* element);

// Frees the records appended after `last` (all of them when it is null),
// the newest first: what a command that could not finish appended goes.
void ReleaseElementsAfter(DesignDatabase& design, const Element* last);

// Frees a record that lies in no list of the document and lowers the count.
// Used for holes, profile and component elements once they are unlinked.
void FreeElementRecord(DesignDatabase& design, Element* element);

// Links a record made by AllocateElement at the tail of the element list.
void LinkAtTail(DesignDatabase& design, Element* element);

// The hooks of the program (the design program's answers when none is set).
ProgramHooks& Hooks(DesignDatabase& design);

// The running program's context: documents constructed without one use it.
ProgramContext& DefaultProgramContext();

}  // namespace korv
