#include "design/drill/drill_run.h"

#include <cmath>
#include <utility>

#include "common/holes/hole_set.h"
#include "common/model/active_set.h"
#include "common/model/design_database.h"
#include "common/model/drilling_datum.h"
#include "common/model/element.h"
#include "common/model/tolerances.h"
#include "design/drill/clamping.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/left_out_holes.h"
#include "design/drill/spindles.h"
#include "design/drill/tool_paths.h"
#include "design/drill/tool_stations.h"
#include "platform/text/c_locale.h"

namespace korv {

int GetLastDrillPP(const Element* component) {
  const Element* description = component != nullptr ? component->cmp.description : nullptr;
  return description != nullptr ? static_cast<int>(description->spare[0]) : 0;
}

void SetLastDrillPP(Element* component, int ppNumber) {
  Element* description = component != nullptr ? component->cmp.description : nullptr;
  if (description != nullptr) description->spare[0] = static_cast<std::uint32_t>(ppNumber);
}

void CollectComponentHoles(DrillJob& job, const Element* component, const DrillPostProcessor* pp) {
  for (const Element* member = component->cmp.first; member != nullptr; member = member->next) {
    if (member->kind != kComponentElemKind || member->cmpElem.role != kRoleHoleSet) continue;
    const Element* set = member->cmpElem.target;
    if (set == nullptr) continue;
    const HoleSetParams& p = set->set.params;
    const bool tapped = p.holeKind == kRoundHole && p.hole.round.markOnly == 0 && p.hole.round.tapped != 0;
    const double tapDrill = tapped && pp != nullptr ? TapDrillForThread(*pp, p.hole.round.diameter) : 0;
    int index = 0;
    for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
      if (IsHoleExcluded(set, ++index) == 0) AddHoleToJob(job, set, hole, tapDrill);
    }
  }
}

namespace {

struct HoleCheck {
  bool clampWarning = false;
  bool limitsExceeded = false;
};

HoleCheck CheckHoles(DrillJob& job, const DrillPostProcessor& pp) {
  HoleCheck check;
  ResetJobCursors(job);
  while (NextClampRegion(job, nullptr) != 0) {
    while (NextRegionTool(job, nullptr) != 0) {
      while (NextHit(job) != 0) {
        double x = 0, y = 0;
        int spindle = 0;
        while (NextHoleInHit(job, &x, &y, &spindle) != 0) {
          if (CheckClampInterference(job, pp.clampSize) == 0) check.clampWarning = true;
          if (pp.IsWithinLimits(x - job.datum.x, y - job.datum.y) == 0) check.limitsExceeded = true;
        }
      }
    }
  }
  return check;
}

void Status(DrillRunServices& s, const char* text) {
  s.ShowStatusText(text);
  s.RepaintStatusBar();
}

}  // namespace

void WriteDrillOutput(DrillJob& job, DrillPostProcessor& pp) {
  pp.StartProgram();
  pp.StartBody();
  ResetJobCursors(job);
  DrillTool* tool = nullptr;
  while (NextOrderedTool(job, &tool) != 0) {
    pp.SetupTool(tool->station, tool->type, tool->size1, tool->size2, tool->angle, tool->corner);
  }
  ClampRegion* region = nullptr;
  while (NextClampRegion(job, &region) != 0) {
    bool regionStarted = false;
    RegionTool* rt = nullptr;
    while (NextRegionTool(job, &rt) != 0) {
      DrillTool* t = rt->tool;
      bool toolSelected = false;
      while (NextHit(job) != 0) {
        if (!regionStarted) {
          pp.StartClampRegion(region->start, GetClampStep(job));
          regionStarted = true;
        }
        if (!toolSelected) {
          pp.SelectTool(t->station, t->type, t->size1, t->size2, t->angle, t->corner);
          toolSelected = true;
        }
        pp.StartHoleGroup(t->station, t->type);
        double x = 0, y = 0;
        int spindle = 0;
        while (NextHoleInHit(job, &x, &y, &spindle) != 0) pp.DrillAt(x - job.datum.x, y - job.datum.y, spindle);
        pp.EndHoleGroup(t->station, t->type);
      }
      if (toolSelected) pp.ToolChange(t->station, t->type);
    }
    if (regionStarted) pp.EndClampRegion();
  }
  pp.EndHoles();
  pp.EndProgram();
  pp.WriteEndCode();
}

namespace {

// Gives back the number the options dialog reserved for the tape, as no
// tape took it (the dialog then proposes it again): the line that says so
// after a newline, or empty when none was given back.
std::string GiveBackProgramNumber(DrillRunChoice& choice) {
  if (!choice.reservedProgId.reserved) return {};
  ReleaseProgID(choice.reservedProgId);
  if (choice.reservedProgId.reserved) return {};
  return "\n" + GivenBackProgIDText(choice.progID);
}

// Says on the status line that the reserved number was given back.
void GiveBackProgramNumberAndSay(DrillRunChoice& choice, DrillRunServices& s) {
  const std::string givenBack = GiveBackProgramNumber(choice);
  if (!givenBack.empty()) s.ShowStatusText(givenBack.substr(1));
}

// How an attempt at the tape ended.
enum class Attempt {
  kWritten,   // the tape was produced
  kFailed,    // told; the options dialog comes back
  kStopped,   // the tape could not be opened: the run ends
  kDeclined,  // the user would not replace a queued tape: nothing written
};

// One attempt at the component's tape with the chosen post-processor: the
// job, its tools, clamps, spindles and paths, the output, the tape with its
// job, the printout and the preview.
Attempt PostTape(HWND window, DesignDatabase& design, Element* component, DrillRunChoice& choice,
                 DrillRunServices& s) {
  DrillPostProcessor& pp = *choice.pp;
  if (pp.OpenTapeFile(window) == 0) return Attempt::kStopped;
  s.SetWaitCursor(true);
  pp.SetProgID(choice.progID);
  pp.SetQueueJob(choice.toJobqueue);
  s.BeginWindowDrawing(window);

  DrillJob job;
  InitDrillJob(job);
  SetDatum(job, DrillingDatum(*component));
  CollectComponentHoles(job, component, &pp);

  const HoleCheck check = CheckHoles(job, pp);
  if (check.clampWarning && !check.limitsExceeded) {
    s.ShowMessageBox(kClampWarning, kPostProcessingCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  bool failed = check.limitsExceeded;
  // A hole the machine would make other than its set says is no hole of
  // the tape: the tape is refused, each such hole named.
  std::string refusal;
  if (!failed) {
    refusal = HolesMachineCannotMake(job, pp);
    failed = !refusal.empty();
  }
  if (!failed) {
    Status(s, "Optimising Tooling...");
    failed = OrderTools(job) == 0;
    if (!failed) {
      std::vector<ToolStationEntry> stations =
          ReadToolStations(pp.Environment().configurationFile, FormatC("DrillPP%d", pp.GetPPNumber()));
      failed = AssignToolStations(job, std::move(stations), pp.TypeCode(), pp.GetPPNumber(),
                                  pp.Environment().configurationFile) == 0;
    }
    if (!failed) {
      Status(s, "Allocating Clamping Regions...");
      failed = AllocateClampingRegions(job, pp.plateClampIncX, pp.plateClampIncY, pp.proportionalClamping) == 0;
      if (failed && job.message.empty()) {
        SetJobMessage(job, "The holes could not be divided into clamping regions.");
      }
    }
  }
  if (failed) {
    pp.StartProgram();
    pp.WriteEndCode();
    pp.DiscardTape();
    s.SetWaitCursor(false);
    s.ShowStatusText(kPostProcessFailure);
    s.ShowMessageBox((check.limitsExceeded ? std::string(kLimitsExceeded) : !refusal.empty() ? refusal : job.message) +
                         GiveBackProgramNumber(choice),
                     kPostProcessingCaption, MB_OK | MB_ICONSTOP);
    FreeDrillJob(job);
    s.EndWindowDrawing(window);
    return Attempt::kFailed;
  }

  Status(s, "Optimising Multiple Spindles, Please Wait...");
  SetupSpindles(job, pp.spindles, pp.minSpindleSep, pp.maxSpindleSep);
  Status(s, "Optimising Tool Paths, Please Wait...");
  OptimiseToolPaths(job, choice.level);
  s.SetWaitCursor(false);
  Status(s, "Generating Output...");

  WriteDrillOutput(job, pp);
  if (!pp.OutputFailure().empty()) {
    // The machine cannot drill what was written: nothing is kept and the
    // user chooses again.
    pp.DiscardTape();
    s.ShowStatusText(kPostProcessFailure);
    s.ShowMessageBox(pp.OutputFailure() + GiveBackProgramNumber(choice), kPostProcessingCaption, MB_OK | MB_ICONSTOP);
    FreeDrillJob(job);
    s.EndWindowDrawing(window);
    return Attempt::kFailed;
  }
  // The tape and its job, in one step.
  const bool written = pp.EndPostProcess() != 0;
  if (pp.ReplaceDeclined()) {
    FreeDrillJob(job);
    s.EndWindowDrawing(window);
    return Attempt::kDeclined;
  }
  if (written) pp.CreateAuxiliaryTape();
  // Paper belongs to a tape in place: printed once the tape is written, and
  // after every question of the run.
  if (written && choice.toPrinter) {
    RemoveFromActiveSet(nullptr, design, component);
    const bool printing = s.StartDrillPrintJob(window, design, component, pp);
    AddToActiveSet(nullptr, design, component, false);
    if (printing) {
      s.DrawPathPreview(true, job, pp);
      s.PrintToolTable(job, pp);
      if (choice.programOutput) s.PrintTapeListing(pp);
      s.EndDrillPrintJob(window);
    }
  }
  s.DrawPathPreview(false, job, pp);
  s.EndWindowDrawing(window);
  FreeDrillJob(job);
  return written ? Attempt::kWritten : Attempt::kStopped;
}

}  // namespace

int PostProcessComponent(HWND window, DesignDatabase& design, Element* component, DrillRunServices& s) {
  const int remembered = GetLastDrillPP(component);
  // Holes on the plate that no set of a component drills would be missing
  // from the tape without a word: they are said before the tape is written.
  const std::vector<Point> leftOut = HolesLeftOut(design, component);
  if (!leftOut.empty()) {
    s.ShowStatusText(HolesLeftOutText(leftOut, component->name, kLeftOutHolesNamedOnStatus));
    s.ShowMessageBox(HolesLeftOutText(leftOut, component->name, kLeftOutHolesNamed), kPostProcessingCaption,
                     MB_OK | MB_ICONEXCLAMATION);
  }
  auto finish = [&](int result) {
    if (GetLastDrillPP(component) != remembered) design.modified = 1;
    return result;
  };
  for (;;) {
    DrillRunChoice choice = s.RunOptionsDialog(window, component);
    if (choice.interrupted) {
      s.RefreshDisplay(window);
      s.ShowWarning(kRunInterrupted + GiveBackProgramNumber(choice));
      choice.pp.reset();
      return finish(0);
    }
    if (!choice.pp) return finish(0);
    DrillPostProcessor& chosen = *choice.pp;
    // A machine with no station to give a tool cannot drill anything: it
    // is said before a tape is opened, so nothing is written.
    if (!HasToolStation(
            ReadToolStations(chosen.Environment().configurationFile, FormatC("DrillPP%d", chosen.GetPPNumber())))) {
      s.ShowStatusText(kPostProcessFailure);
      s.ShowMessageBox(NoToolStationsText(chosen.GetPPNumber(), chosen.Environment().configurationFile) +
                           GiveBackProgramNumber(choice),
                       kPostProcessingCaption, MB_OK | MB_ICONSTOP);
      continue;
    }
    // The depths follow the component's plate type: a design that knows
    // its plate (a DSTV file's) says when they differ. Yes drills the
    // other plate's depths: No is the default.
    if (design.plateThickness > 0 && std::fabs(chosen.Thickness() - design.plateThickness) >= kThicknessTolerance &&
        s.ShowMessageBox(FormatC(kPlateThicknessQuestion, component->name.c_str(), chosen.Thickness(),
                                 design.plateThickness),
                         kPostProcessingCaption, kPlateThicknessQuestionStyle) != IDYES) {
      GiveBackProgramNumberAndSay(choice, s);
      continue;
    }
    Attempt attempt = PostTape(window, design, component, choice, s);
    // No to replacing a queued tape asks for another name, offering the
    // tape's own selected; the post goes on under the name given, with the
    // machine's post-processor made anew. Cancel goes back to the options
    // dialog.
    while (attempt == Attempt::kDeclined && s.AskTapeName(window, *choice.pp) && choice.remake) {
      const std::string name = choice.pp->TapeName();
      choice.pp = choice.remake();
      if (!choice.pp || !choice.pp->NameTape(name)) break;
      attempt = PostTape(window, design, component, choice, s);
    }
    choice.pp.reset();
    if (attempt == Attempt::kWritten) {
      // The run's own status texts have covered what was said first.
      if (!leftOut.empty()) s.ShowStatusText(HolesLeftOutText(leftOut, component->name, kLeftOutHolesNamedOnStatus));
      return finish(1);
    }
    GiveBackProgramNumberAndSay(choice, s);
    if (attempt == Attempt::kStopped) return finish(0);
  }
}

}  // namespace korv
