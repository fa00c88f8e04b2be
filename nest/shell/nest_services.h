#pragma once
// The work the nesting program's commands and tools hand to the parts that
// own it: the nest file, kerf, the clearance check, post-processing, and the
// commands and mouse tools of the placing, path, group, options and
// analysis parts. The program's wiring (nest_wiring.cpp) fills them when
// the program starts; the shell itself calls only these slots. A slot left
// empty does its documented neutral thing (noted by each).
#include <functional>
#include <map>

#include "common/model/design_database.h"
#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

class WindowDc;

// What one press or release hands a tool of another part.
struct NestClick {
  HWND window;
  WindowDc& dc;
  DesignDatabase& document;
  Point point;  // snapped on a press, raw on a release
  int pixelX;
  int pixelY;
  bool doubleClick;
  unsigned keys;
};

// A command's own work: the dispatcher has done the common part (ended the
// running tool where the command asks it, screened the selection).
using NestCommandWork = std::function<void(HWND window, DesignDatabase& document, int command)>;
// A tool's press or release; the step is the frame's.
using NestToolWork = std::function<void(NestClick& click)>;

struct NestServices {
  // Reads the nest file the header names into the document (owner none:
  // no window); 1 when read. Empty: nothing is read (0).
  std::function<int(HWND owner, DesignDatabase& document, Element* header)> readNestFile;
  // Writes the open nest to its file; 1 when written. Empty: 0.
  std::function<int(HWND owner, DesignDatabase& document, Element* header)> writeNestFile;
  // Lets go of a held nest file (Save As, closing). Empty: nothing held.
  std::function<void()> closeNestFile;
  // Builds the kerf geometry; non-zero when the nest asks to be shown with
  // kerf, after which applyKerfToNest shows it. Empty: 0.
  std::function<int(DesignDatabase& document, Element* header)> buildKerfGeometry;
  std::function<void(DesignDatabase& document, Element* header)> applyKerfToNest;
  // What follows an edit of the placed parts (mode 1: the selection's, as a
  // placing, move, copy, fill or delete; mode 0: every part's, as opening a
  // nest, post-processing and the nest options): parts placed in another's
  // opening go ahead of it in the cutting order, then the automatic
  // clearance check runs; the number of parts closer than the clearance.
  // Empty: 0.
  std::function<long(HWND owner, DesignDatabase& document, int mode)> afterPartsEdited;
  // The temporary offset part of a placed instance (the clearance plus
  // kerf room it claims), and freeing it. Empty: no part, nothing freed.
  std::function<Element*(DesignDatabase& document, Element* instance, double distance)> makeOffsetPart;
  std::function<void(DesignDatabase& document, Element* part)> freeOffsetPart;
  // The post-processing run on the nest in memory; 0 when it failed.
  // Empty: 0 (no tape).
  std::function<int(HWND window, DesignDatabase& document, Element* header)> postProcessNest;
  // The fixed-run and cutting-order bookkeeping after edits (renumbering,
  // missing moves, chain marks). Empty: nothing to keep.
  std::function<void(DesignDatabase& document)> renumberNest;
  // Enter (at the clearance) or End (at the nozzle size) pressed while a
  // placed part is dragged: the part is dropped there and the direction of
  // its slide to contact is picked next. Empty: the keys do nothing special.
  std::function<void(HWND window, DesignDatabase& document, bool useNozzle)> slideKey;
  // A drag of fresh copies of the selection begins (the selection before
  // it is remembered), and a drag is abandoned (fresh copies go and the
  // remembered selection comes back). Empty: nothing remembered.
  std::function<void(DesignDatabase& document)> copyDragStarts;
  std::function<void(HWND window, DesignDatabase& document)> dragAbandoned;
  // Whether the nest's display options show the rapid moves. Empty: shown.
  std::function<bool()> rapidsShown;
  // A stop marker made at a point with the configured marker size and
  // joined to the cutting sequence (copies of stop markers). Empty: none.
  std::function<Element*(DesignDatabase& document, Point at)> createStopMarker;
  // Whether the running cutting-order tool has picked the element (drawn
  // as picked). Empty: no element is.
  std::function<int(const Element* element)> isReorderPick;
  // Commands whose work belongs to another part, by id; under the negated
  // id, what ends the part's running tool when Select interrupts it.
  std::map<int, NestCommandWork> commands;
  // Presses and releases of the tools of other parts, by command.
  std::map<int, NestToolWork> presses;
  std::map<int, NestToolWork> releases;
};

// The running program's services (its NestShell's); valid while the
// program runs.
NestServices& NestWork();

}  // namespace korv
