// The component menu's "Post Process..." command: from the options dialog
// through the drilling job, its tools, clamps, spindles and paths, to the
// driver's operations in their fixed order, the printout, the preview and
// the job queue entry. A failed attempt goes back to the options dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/settings/program_id_counter.h"
#include "design/drill/drill_job.h"
#include "design/drill/drill_post_processor.h"

namespace korv {

struct DesignDatabase;

// What the options dialog decided.
struct DrillRunChoice {
  std::unique_ptr<DrillPostProcessor> pp;  // none: Cancel (or interrupted)
  bool interrupted = false;                // the chosen machine could not be made
  std::string progID;
  int level = 0;                           // path optimisation 0 to 5
  bool toPrinter = false;
  bool programOutput = false;
  // Whether the tape's job goes to the machine's queue.
  bool toJobqueue = false;
  // The number the options dialog reserved from the site's counter for the
  // tape, when the tape takes it: given back when no tape does.
  ProgramIdCounter reservedProgId;
  // Makes the chosen machine's post-processor anew, for a post that goes on
  // under a tape name typed after the replace question; none when it
  // cannot be made.
  std::function<std::unique_ptr<DrillPostProcessor>()> remake;
};

// Everything the run reaches beyond the job and the post-processor: the
// options dialog and factory, the printout and preview, and the few window
// services it uses; its boxes and warnings go through the message sink.
// The design program plugs in the real ones.
class DrillRunServices : public DrillPostUi {
 public:
  // Runs the options dialog for the component; stores the chosen number
  // with SetLastDrillPP.
  virtual DrillRunChoice RunOptionsDialog(HWND mainWindow, Element* component) = 0;
  // Prints the page header and the drawing; true when a print job started.
  virtual bool StartDrillPrintJob(HWND window, DesignDatabase& design, Element* component, DrillPostProcessor& pp) = 0;
  virtual void DrawPathPreview(bool onPrinter, DrillJob& job, DrillPostProcessor& pp) = 0;
  virtual void PrintToolTable(DrillJob& job, DrillPostProcessor& pp) = 0;
  virtual void PrintTapeListing(DrillPostProcessor& pp) = 0;
  virtual void EndDrillPrintJob(HWND window) = 0;
  // Asks for another name for the tape, offering its current one; a name
  // the post-processor refuses (NameTape) is said and asked again. True once
  // the tape took a name, false on Cancel with the name as it was.
  virtual bool AskTapeName(HWND window, DrillPostProcessor& pp) = 0;
  virtual void RepaintStatusBar() {}
  virtual void SetWaitCursor(bool /*on*/) {}
  // Takes the window's drawing context and repaints the window at once;
  // EndWindowDrawing gives it back.
  virtual void BeginWindowDrawing(HWND /*window*/) {}
  virtual void EndWindowDrawing(HWND /*window*/) {}
  // Sends "Refresh display" (command 750) to the main window.
  virtual void RefreshDisplay(HWND /*window*/) {}
};

// The number of the drilling post-processor last used for the component
// (0 when none). Held with the component's description in memory only.
int GetLastDrillPP(const Element* component);
void SetLastDrillPP(Element* component, int ppNumber);

// Adds every included hole of the component's hole sets to the job; a
// tapped hole is bored at the tap drill the machine's tapping table gives
// for its thread (TapDrillForThread), without a machine at its thread's size.
void CollectComponentHoles(DrillJob& job, const Element* component, const DrillPostProcessor* pp = nullptr);

// Drives the post-processor through the job in the fixed order: program
// start, one SetupTool per tool, then per clamping region, region tool, hit
// and hole; a region or region tool without hits gets none of its calls.
// Ends with EndHoles, EndProgram and the end code.
void WriteDrillOutput(DrillJob& job, DrillPostProcessor& pp);

// The box that refuses the tape when the machine cannot make some of the
// job's holes (CannotMake): each hole named by what it is, where it lies,
// the file line it came from and what the machine cannot do; the first
// kRefusedHolesNamed named, the rest counted. Empty when it can make them
// all.
std::string HolesMachineCannotMake(const DrillJob& job, const DrillPostProcessor& pp);
inline constexpr std::size_t kRefusedHolesNamed = 10;
inline constexpr const char* kHolesRefused =
    "No tape was written: this machine cannot make these holes as they are set.";

// 1 when a tape was produced, 0 when the user cancelled or the run was
// interrupted. Holes of the plate that no set drills (HolesLeftOut) are
// said in a box and on the status line before the options dialog opens,
// and again on the status line once the tape is written.
int PostProcessComponent(HWND window, DesignDatabase& design, Element* component, DrillRunServices& services);

// Texts of the run.
inline constexpr const char* kPostProcessingCaption = "Post Processing";
inline constexpr const char* kClampWarning = "CAUTION:\n\nPossible clamp interference!";
inline constexpr const char* kLimitsExceeded = "Machine Limits Exceeded!";
inline constexpr const char* kRunInterrupted = "Post processing interrupted.";
inline constexpr const char* kPostProcessFailure = "Post Process Failure!";
// Asked when the component's plate type is not the plate its design was
// drawn for: the component's name, its plate type's thickness and the
// design's.
inline constexpr const char* kPlateThicknessQuestion =
    "%s is drilled for a %g mm plate (its plate type), but the design's plate is %g mm thick.\n"
    "Post it all the same?";
// Yes drills the depths of another plate: No is the default button.
inline constexpr unsigned kPlateThicknessQuestionStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
// Said when the configuration names no drilling machine at all.
inline constexpr const char* kNoDrillMachines = "No drilling post processors are configured\nAbandoning Post Processing";

}  // namespace korv
