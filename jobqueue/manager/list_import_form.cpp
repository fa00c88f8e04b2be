/*
 * Imports a job list of fixed columns into the job queue file as AVL jobs. RunImport reads the
 * whole list, takes the queue name from its third line, then parses, displays and writes one job
 * per line until an empty line or the end of the list. The tape name is not in the list: it is
 * looked up through the store's AVL binding. The labels show the job in hand while events are let
 * through between jobs.
 */
#include "jobqueue/manager/list_import_form.h"

#include <cstring>
#include <vector>

#include "formshared/text_procedures.h"
#include "jobqueue/store/program_path.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/fs/whole_file_read.h"

namespace korv {
namespace {

// Columns counted from 1, as the list's layout names them.
std::string Columns(std::string_view line, size_t from, size_t to) {
  // Both bounds are inclusive: columns 4 to 15 are the 12 characters from offset 3. A line that
  // ends before the first column gives an empty text, and one that ends inside the range gives
  // what there is.
  if (line.size() < from) return {};
  return TrimApiBuffer(line.substr(from - 1, to - from + 1));
}

}  // namespace

// Column 79 holds the transmitted flag: N gives 0 transmissions, while any other letter, or a line
// too short to have the column, gives 1. An empty line gives a bare colon as the drive.
ImportedJob ParseImportLine(std::string_view line) {
  ImportedJob job;
  job.drive = line.empty() ? std::string(":") : std::string(1, line[0]) + ":";
  job.directory = Columns(line, 4, 15);
  job.avlName = Columns(line, 16, 29);
  job.jobName = Columns(line, 52, 65);
  job.transmissions = line.size() >= 79 && line[78] == 'N' ? 0 : 1;
  return job;
}

std::string ImportQueueName(std::string_view line) { return Columns(line, 24, 39); }

FrmJobQConvert::FrmJobQConvert(JobQueueApp& app) : Form("frmJobQConvert"), app_(app) {
  SetCaption("Convert DOS Korvaline Job Queue");
  SetFixedBorder(true);
  Move(0, 0, 6000, 4600);
  lblListFile.SetCaption("List File:");
  lblListFile.Move(120, 180, 1000, 255);
  txtListFile.SetText("c:\\nest\\jobqueue.lst");
  txtListFile.Move(1200, 120, 4500, 315);
  Convert.SetCaption("Convert");
  Convert.Move(2900, 3900, 1300, 375);
  Cancel.SetCaption("Close");
  Cancel.Cancel = true;
  Cancel.Move(4400, 3900, 1300, 375);
  fraProgress.SetCaption("Progress");
  fraProgress.Move(120, 600, 5600, 3150);
  Label* captions[] = {&lblJobQueueCaption, &lblJobNameCaption, &lblDriveCaption, &lblDirectoryCaption,
                       &lblAVLNameCaption, &lblTransmittedCaption, &lblTapeNameCaption};
  Label* values[] = {&lblJobQueue, &lblJobName, &lblDrive, &lblDirectory, &lblAVLName, &lblTransmitted, &lblTapeName};
  const char* texts[] = {"Job Queue:", "Job Name:", "Drive:", "Directory:", "AVL Name:", "Transmitted:", "Tape Name:"};
  for (int i = 0; i < 7; ++i) {
    captions[i]->SetCaption(texts[i]);
    captions[i]->Move(120, 300 + i * 390, 1400, 255);
    values[i]->Move(1600, 300 + i * 390, 3800, 255);
  }
  Convert.OnClick = [this] { RunImport(); };
  Cancel.OnClick = [this] { Hide(); };
}

void FrmJobQConvert::RunImport() {
  JobQueueStore& store = *app_.store;
  // Both buttons stay off until the end because DoEvents below dispatches user input: a second
  // import could otherwise start, or the form be closed, in the middle of this one.
  Convert.SetEnabled(false);
  Cancel.SetEnabled(false);
  Convert.SetCaption("Converting...");
  // The list is read whole before anything is entered: a list that cannot
  // be read whole enters no job, as one that is missing.
  auto host = ResolveProgramPath(txtListFile.Text());
  std::string bytes;
  bool ok = host && ReadWholeFile(*host, bytes);
  size_t pos = 0;
  std::string line;
  // Steps to the next line, without its LF or CRLF, and returns false at the end of the bytes; a
  // last line without a line feed still counts.
  auto next = [&] {
    if (pos >= bytes.size()) return false;
    const size_t lf = bytes.find('\n', pos);
    const size_t end = lf == std::string::npos ? bytes.size() : lf;
    line.assign(bytes, pos, end - pos);
    pos = lf == std::string::npos ? bytes.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  std::string queue;
  // The first six lines are the heading. A list with fewer leaves ok false, and no job is entered.
  for (int n = 1; ok && n <= 6; ++n) {
    ok = next();
    if (ok && n == 3) {
      queue = ImportQueueName(line);
      lblJobQueue.SetCaption(queue);
    }
  }
  while (ok && next() && !line.empty()) {
    ImportedJob imported = ParseImportLine(line);
    lblJobName.SetCaption(imported.jobName);
    lblDrive.SetCaption(imported.drive);
    lblDirectory.SetCaption(imported.directory);
    lblAVLName.SetCaption(imported.avlName);
    lblTransmitted.SetCaption(std::to_string(imported.transmissions));
    lblTapeName.SetCaption("...Searching!");
    GetAvlTapeNamesFn get = store.bindAvlTapeNames ? store.bindAvlTapeNames() : nullptr;
    // The buffer starts zeroed because strncpy writes no terminator when the name fills the whole
    // length.
    std::vector<char> names(kAvlTapeNameField + 1, '\0');
    std::strncpy(names.data(), imported.avlName.c_str(), kAvlTapeNameLength);
    int32_t numbers[1] = {0};
    int32_t error = 0;
    int32_t found = get && !imported.avlName.empty()
                        ? get(&error, 1, imported.drive.c_str(), imported.directory.c_str(), names.data(), numbers)
                        : 0;
    // A lookup that finds number 123 gives F123.TAP. Without a binding, an AVL name or a match the
    // job is still written, with FAILED!! as its tape, so the entry shows what needs attention.
    std::string tape = found > 0 ? "F" + std::to_string(numbers[0]) + ".TAP" : "FAILED!!";
    lblTapeName.SetCaption(tape);
    DoEvents();
    JobEntry job;
    job.jobName = imported.jobName;
    // The job goes into the queue named in the list, which need not be the one the main window
    // shows.
    job.queueName = queue;
    job.drive = imported.drive;
    job.dirType = kJobDirAvl;
    job.directory = imported.directory;
    job.avlName = imported.avlName;
    job.tapeFile = tape;
    job.transmissions = imported.transmissions;
    job.timeStamp = JobStamp(Now());
    store.currentDirType = kJobDirAvl;
    // A job that did not reach the file ends the import where it stands,
    // as every other error of the import does; the user is told which.
    std::string why;
    if (WriteJobEntry(store, job, {}, &why) != WriteJobResult::Written) {
      MsgBox(JobNotStoredText(job.jobName, why), kMsgOkOnly | kMsgExclamation, app_.windowTitle);
      break;
    }
  }
  Convert.SetEnabled(true);
  Cancel.SetEnabled(true);
  Convert.SetCaption("Convert");
}

}  // namespace korv
