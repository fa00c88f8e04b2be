#pragma once
// The job queue manager's program-wide state: its settings, the queue
// store, the editor it shares its state with, the message sink its boxes
// go through, and the counters of the main window.
#include <memory>
#include <string>

#include "formshared/forms_message_sink.h"
#include "jobqueue/editor/edit_form.h"
#include "jobqueue/manager/manager_settings.h"
#include "jobqueue/store/avl_library.h"
#include "jobqueue/store/job_queue_store.h"

namespace korv {

inline constexpr const char* kManagerVersion = "3.01";
inline constexpr const char* kManagerAppTitle = "Orvane Job Queue Manager";

struct JobQueueApp {
  ManagerSettings settings;
  std::unique_ptr<JobQueueStore> store;
  EditorContext editorContext;
  std::unique_ptr<FrmEdit> editor;
  FormRuntimeMessageSink messages;
  AvlLibrary avl;
  std::string windowTitle;
  std::string currentDrive;
  std::string selectedJob;
  int keyCount = 0;
  bool queuesFilled = false;
  bool postBoxEnabled = false;
  int countdown = 0;
  bool closed = false;

  // The editor, made on first use; it stays loaded between uses.
  FrmEdit& Editor();
};

}  // namespace korv
