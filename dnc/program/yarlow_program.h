#pragma once
// The DNC server program's state: its windows and the server they host.
// main() makes one with the system clock; tests make one with a clock on
// the forms' event loop.
#include "dnc/program/config_scrn.h"
#include "dnc/program/frm_dnc.h"
#include "dnc/program/frm_dnc_status.h"
#include "dnc/program/frm_help_about.h"
#include "dnc/program/frm_job_q_send.h"
#include "dnc/program/frm_manual_mode.h"
#include "dnc/program/frm_options.h"

namespace korv {

class YarlowProgram {
 public:
  explicit YarlowProgram(const DncClock& clock);
  YarlowProgram(const YarlowProgram&) = delete;
  YarlowProgram& operator=(const YarlowProgram&) = delete;

  // Loads the main window, which runs the start-up.
  void Start();

  FrmDncStatus status;
  FrmDnc main;
  ConfigScrn configScrn{main};
  FrmOptions options{main};
  FrmManualMode manualMode{main};
  FrmHelpAbout about{main};
  FrmJobQSend jobQSend{main};

 private:
  // Shows a settings dialog modally; its choices are saved whether it was
  // confirmed or cancelled.
  void ShowAndSave(Form& dialog);
  // The operator's Send: a job picked from a job queue goes out on port 1.
  void ManualSend();
};

}  // namespace korv
