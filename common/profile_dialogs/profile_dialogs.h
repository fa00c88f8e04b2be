// The dialogs of the profile options (POPTIONS) and the import options
// (IMPOPTS), and the automatic profiling command that runs with the
// progress window.
#pragma once

#include <string>

#include "common/model/design_database.h"
#include "common/profile/auto_profile.h"
#include "platform/win/win_types.h"

namespace korv {

// Command 16050 "Change profile options": runs POPTIONS. 1 after OK (all
// four options stored), 0 after Cancel or closing the window.
int ProfileOptionsCommand(HWND window);
LRESULT ProfileOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Command 16350: runs IMPOPTS. The radio buttons last clicked are kept from
// one opening to the next within the run, also after Cancel; OK stores them
// into the import options. 1 after OK, else 0.
int ImportOptionsCommand(HWND window);
LRESULT ImportOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Forgets what the two dialogs kept during the run (where they were moved,
// the IMPOPTS buttons last clicked), as at the program's start: the next
// IMPOPTS takes its buttons from the flags again.
void ForgetProfileDialogsRunState();

// The progress window of the frame, owned by `owner` (disabled while it
// is open), as automatic profiling reports to it.
class ProgressWindowSink : public ProgressSink {
 public:
  explicit ProgressWindowSink(HWND owner);
  ~ProgressWindowSink() override;
  ProgressWindowSink(const ProgressWindowSink&) = delete;
  ProgressWindowSink& operator=(const ProgressWindowSink&) = delete;
  void Open(const std::string& title) override;
  bool Step(int percent) override;
  void Close() override;

 private:
  struct Window;
  HWND owner_;
  Window* window_ = nullptr;
};

// Command 7750: drops duplicate active geometry and builds profiles from
// the active set; a run of more than 50 elements shows the progress window
// over `window`. The summary box takes the program's title as caption. 0
// when the user cancelled, else 1.
int AutoProfileCommand(HWND window, DrawSink* dc, DesignDatabase& design);
// The same reporting to `progress` (none: no progress window).
int AutoProfileCommand(HWND window, DrawSink* dc, DesignDatabase& design, ProgressSink* progress);

}  // namespace korv
