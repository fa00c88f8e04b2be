#pragma once
// The clearance check: every placed part and every feed move that comes
// closer to another part than the clearance, crosses it or leaves the
// plate is flagged (drawn with the failed pen until a later check clears
// it). It runs on demand with a report, and by itself after edits when
// the nest's dynamic clearance check is on.
//
// Each pair of parts is tested both ways: the leads and the offset outline
// of each against the other's outline and the edges of its openings. A
// part inside another's outline passes only when it lies in one of its
// openings, the clearance clear of the opening's edge: lying on the other's
// material, it would be cut out of a part.
#include "common/model/design_database.h"

namespace korv {

inline constexpr const char kClearanceCaption[] = "Clearance Check";
inline constexpr const char kClearanceQuestionFormat[] = "  There are %ld objects to check.\n\n\tDo you wish to continue?";
inline constexpr const char kClearanceTimeFormat[] = " Time taken %lu seconds ";
inline constexpr const char kClearanceTimeCaption[] = "TIME TAKEN (DEBUG)";
inline constexpr const char kClearanceReportFormat[] = " %ld object(s) failed the clearance check. ";
inline constexpr const char kClearanceProgressText[] = "Clearance Checking";
inline constexpr const char kClearanceProgressTitle[] = "Vendrake";
inline constexpr const char kClearanceInterruptedText[] = "User interrupted clearance check";

// More objects than this, or this many profile elements, bring up the
// progress window.
inline constexpr long kClearanceProgressObjects = 20;
inline constexpr long kClearanceProgressElements = 201;

// The window side of a check: its progress window and the repaint. The
// message boxes go through the document's message sink.
class ClearanceUi {
 public:
  virtual ~ClearanceUi() = default;
  virtual void OpenProgress(const char* /*text*/, const char* /*title*/) {}
  virtual void ShowProgress(int /*percent*/) {}
  // Whether the user pressed Cancel (the window's messages are pumped).
  virtual bool ProgressCancelled() { return false; }
  virtual void HoldProgress(int /*milliseconds*/) {}
  virtual void CloseProgress() {}
  // The interrupted message, owned by the main window.
  virtual void ShowInterrupted() {}
  virtual void Repaint() {}
};

// Whether a placed instance is cut: neither enslaved nor archived, and a
// group or a component with a lead-in (its own or its component's).
bool IsClearanceCutPart(const Element* element);

// The number of failed parts; -1 without a nest; 0 when the user declined
// a large check (debug mode). `ui` none: no progress window, no repaint.
long CheckNestClearance(ClearanceUi* ui, DesignDatabase& document, bool report, bool incremental);

// The check after an edit: -1 (nothing done) unless the nest's dynamic
// clearance check is on; else the check without a report.
long RunAutoClearanceCheck(ClearanceUi* ui, DesignDatabase& document, bool incremental);

// Whether a check is running now (the check is never re-entered).
bool ClearanceCheckRunning();

}  // namespace korv
