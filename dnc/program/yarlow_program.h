#pragma once
// The DNC server program's state: its windows, the server they host, the
// batch post box and the system check, on the process's clock.
#include <memory>
#include <string>

#include "dnc/batch/batch_post_box.h"
#include "dnc/check/system_check.h"
#include "dnc/program/config_scrn.h"
#include "dnc/program/frm_dnc.h"
#include "dnc/program/frm_dnc_status.h"
#include "dnc/program/frm_help_about.h"
#include "dnc/program/frm_job_q_send.h"
#include "dnc/program/frm_manual_mode.h"
#include "dnc/program/frm_options.h"
#include "dnc/program/frm_sys_chk.h"
#include "formshared/forms_message_sink.h"
#include "jobqueue/editor/edit_form.h"
#include "jobqueue/store/avl_library.h"
#include "jobqueue/store/job_queue_store.h"

namespace korv {

class YarlowProgram : private SystemCheckHost {
 public:
  YarlowProgram();
  ~YarlowProgram() override;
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
  BatchPostBox batch;
  SystemCheck check{main.server(), *this};
  FrmSysChk sysChk{main, check};

  // The job entry editor of the manual transfers, made on first use from
  // the loaded configuration; it stays loaded between uses.
  FrmEdit& Editor();
  JobQueueStore& EditorStore();

 private:
  // Shows a settings dialog modally; its choices are saved whether it was
  // confirmed or cancelled.
  void ShowAndSave(Form& dialog);
  // The operator's Send: a job picked from a job queue, or a tape file,
  // goes out on port 1.
  void ManualSend();
  void SendFromQueue();
  void SendFile();
  // The operator's Receive, or its end when the button reads "EOF".
  void ManualReceive();
  // Loads the editor for a manual transfer: drive, directories, the
  // remembered directory and tape, the job fields hidden.
  void PrepareEditor(const char* okCaption, const char* caption, bool receive);
  void RememberEditorChoice();

  // SystemCheckHost.
  bool CheckEnabled() override;
  void SetCheckEnabled(bool enabled) override;
  void AppendResult(const std::string& text) override;
  void CheckFinished() override;

  FormRuntimeMessageSink messages_;
  AvlLibrary avl_;
  std::unique_ptr<JobQueueStore> store_;
  EditorContext editorContext_;
  std::unique_ptr<FrmEdit> editor_;
  bool avlEnabled_ = false;
  std::string lastDirectory_;
  std::string lastTape_;
};

}  // namespace korv
