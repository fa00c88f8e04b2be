#pragma once
// The import of the older AVL data tree's job queue list, a text file of
// fixed columns, into the job queue file.
#include <string>
#include <string_view>

#include "jobqueue/manager/manager_state.h"
#include "platform/forms/form.h"
#include "platform/forms/standard_controls.h"

namespace korv {

// One job line of the older list.
struct ImportedJob {
  std::string drive;      // letter and colon
  std::string directory;  // AVL directory
  std::string avlName;
  std::string jobName;
  int16_t transmissions = 0;
};
ImportedJob ParseImportLine(std::string_view line);
// The queue name of the list's third line.
std::string ImportQueueName(std::string_view line);

class FrmJobQConvert : public Form {
 public:
  explicit FrmJobQConvert(JobQueueApp& app);

  Label lblListFile{*this, "lblListFile"};
  TextBox txtListFile{*this, "txtListFile"};
  CommandButton Convert{*this, "Convert"};
  CommandButton Cancel{*this, "Cancel"};
  Frame fraProgress{*this, "fraProgress"};
  Label lblJobQueueCaption{*this, "lblJobQueueCaption", &fraProgress};
  Label lblJobQueue{*this, "lblJobQueue", &fraProgress};
  Label lblJobNameCaption{*this, "lblJobNameCaption", &fraProgress};
  Label lblJobName{*this, "lblJobName", &fraProgress};
  Label lblDriveCaption{*this, "lblDriveCaption", &fraProgress};
  Label lblDrive{*this, "lblDrive", &fraProgress};
  Label lblDirectoryCaption{*this, "lblDirectoryCaption", &fraProgress};
  Label lblDirectory{*this, "lblDirectory", &fraProgress};
  Label lblAVLNameCaption{*this, "lblAVLNameCaption", &fraProgress};
  Label lblAVLName{*this, "lblAVLName", &fraProgress};
  Label lblTransmittedCaption{*this, "lblTransmittedCaption", &fraProgress};
  Label lblTransmitted{*this, "lblTransmitted", &fraProgress};
  Label lblTapeNameCaption{*this, "lblTapeNameCaption", &fraProgress};
  Label lblTapeName{*this, "lblTapeName", &fraProgress};

 private:
  void RunImport();

  JobQueueApp& app_;
};

}  // namespace korv
