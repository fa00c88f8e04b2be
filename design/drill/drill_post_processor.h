// The base of every drilling dialect: the row of NC word formats the drivers
// build their blocks from, the settings of the machine's section, the tape
// with its held-back line, start and end codes with their tokens, the
// program ID, the listing of every word written, the job queue entry and the
// auxiliary copy of the tape.
//
// The tape is assembled in memory and written when EndPostProcess succeeds,
// through a unique temporary file renamed over the tape: an attempt that
// fails or is given up never touches a tape that a queue entry names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/drill/number_format_field.h"
#include "platform/win/message_sink.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// How the post-processor talks to the user: its boxes go through the
// message sink, and it reports its progress on the status line.
class DrillPostUi : public MessageSink {
 public:
  virtual void ShowStatusText(const std::string& text) = 0;
};

class DrillPostProcessor;

// The device side (the Psion or a tape punch): plugged in by the device
// output; without one the device flag has no effect.
class DrillDeviceOutput {
 public:
  virtual ~DrillDeviceOutput() = default;
  // 1 when the device is ready (or was dropped by the user), 0 to give up.
  virtual int Open(DrillPostProcessor& pp) = 0;
  virtual void WriteHeader(DrillPostProcessor& pp) = 0;  // leader and readable header
  virtual void WriteLine(DrillPostProcessor& pp, std::string_view line) = 0;
  virtual void RestoreSettings(DrillPostProcessor& pp) = 0;
  virtual void Finish(DrillPostProcessor& pp) = 0;  // trailer, at destruction
};

// Where the post-processor finds its settings and files.
struct DrillPostEnvironment {
  std::filesystem::path configurationFile;  // host path of the configuration file
  std::string rootDir;                      // NestRootDir, e.g. "\nest"
  std::string jobQueueFile;                 // program path of the job queue file
  std::string remoteDrive;                  // "x:" or empty
  std::string currentProdDrive;             // "c:"
  bool toPsion = false;                     // user setting ToPsion
  DrillPostUi* ui = nullptr;
  DrillDeviceOutput* device = nullptr;
};

// The environment of the running program: its configuration and user
// settings.
DrillPostEnvironment ProgramDrillEnvironment(DrillPostUi* ui);

// "section [DrillPP<n>] of <file>": where a drilling machine's settings
// are, for the messages that say which one to set.
std::string DrillSettingsPlace(int ppNumber, const std::filesystem::path& configurationFile);

struct ListingLine {
  int column = 0;  // -1 opens a new block
  std::string text;
};

// Message box answers and styles used here (the system's values).
inline constexpr int kAnswerAbort = 3;

class DrillPostProcessor {
 public:
  explicit DrillPostProcessor(DrillPostEnvironment environment);
  virtual ~DrillPostProcessor();
  DrillPostProcessor(const DrillPostProcessor&) = delete;
  DrillPostProcessor& operator=(const DrillPostProcessor&) = delete;

  // Slots 0 to 14.
  virtual void EndHoles() {}
  virtual void StartProgram();
  virtual void StartBody() {}
  virtual void EndProgram() {}
  virtual void StartClampRegion(double /*position*/, double /*step*/) {}
  virtual void EndClampRegion() {}
  virtual void SetupTool(int /*station*/, int /*type*/, double /*size1*/, double /*size2*/, double /*angle*/,
                         double /*corner*/) {}
  virtual void SelectTool(int /*station*/, int /*type*/, double /*size1*/, double /*size2*/, double /*angle*/,
                          double /*corner*/) {}
  virtual void ToolChange(int /*station*/, int /*type*/) {}
  virtual void StartHoleGroup(int /*station*/, int /*type*/) {}
  virtual void EndHoleGroup(int /*station*/, int /*type*/) {}
  virtual void DrillAt(double /*x*/, double /*y*/, int /*head*/) {}
  virtual int OutputBlock();
  virtual void GetStationText(int /*station*/, std::string* /*text*/, int, int, int) {}
  virtual void ReadSettings(int ppNumber) = 0;
  // What this machine cannot do to make the holes of a tool (a phrase that
  // follows "the machine": "cannot mill a slot: it only drills"), or empty
  // when it can. Asked of every tool of the job before anything is written.
  // This base refuses a drilling tool of no size, a blind hole and a thread,
  // which no depth or tapping word of its tape would make: a dialect that
  // makes one says so by its own rule. A slot or a rectangle is one hit of
  // the tool its station holds.
  virtual std::string CannotMake(int type, double size1, double size2) const;

  // Settings of section DrillPP<n>; builds the tape path. Drivers call it
  // first in ReadSettings.
  void ReadDrillPPSettings(int ppNumber);
  // A value of the machine's section (at most 255 characters).
  std::string ReadSectionText(std::string_view key, std::string_view defaultValue) const;
  // The leading number of a value (at most 79 characters); 0 when none.
  double ReadSectionNumber(std::string_view key, std::string_view defaultValue) const;
  // Where the machine's settings are, for a message that says which to set:
  // "section [DrillPP1] of <configuration file>".
  std::string SettingsPlace() const;

  // Why the driver could not write this attempt's output (a machine that
  // cannot reach a position); empty while the output is sound.
  const std::string& OutputFailure() const { return outputFailure_; }

  int OpenTapeFile(HWND owner);
  void WriteTapeHeader();
  void WriteTapeLine(std::string_view text, int toDevice);
  void FlushTapeLine(int toDevice);
  void WriteCode(std::string_view code);
  void WriteEndCode() { WriteCode(endCode_); }
  std::string ExpandTemplate(std::string_view line);

  void SetProgID(std::string_view text);
  std::string PadProgID(std::string_view text) const;
  int ValidateProgID(std::string_view text) const;
  // The rules ValidateProgID applies, for the refusal that names them.
  int ProgIDLen() const { return progIDLen_; }
  bool ProgIDNumeric() const { return progIDNumeric_ != 0; }
  int ReadProgIDFromTape(std::string* out) const;
  int IsProgIDQueued(std::string_view id);
  // Whether EndPostProcess queues the tape's job in the machine's queue
  // (the options' To Jobqueue); it does not unless told.
  void SetQueueJob(bool queue) { queueJob_ = queue; }
  // The value the queue entry gets, or empty (with *error) when the path or
  // program ID holds a character that would break the queue file.
  std::string JobQueueValue(std::string* error);
  // Writes the tape and, when queued, its job as one step under the job
  // queue file's lock (WriteTapeWithJob), asking before it replaces a tape
  // that other jobs name. 1 once the tape is written (its job failing is
  // told: QueueEntryResult); 0 when it is not, told, or declined.
  int EndPostProcess();
  // The user would not have the tape replace the one other jobs name:
  // nothing was written and another name may be given.
  bool ReplaceDeclined() const { return replaceDeclined_; }
  // 1 when the job was written or nothing was to be written (not queued, no
  // program ID, no queue file); 0 after a reported failure.
  int QueueEntryResult() const { return queueEntryResult_; }
  // Why no job names the tape EndPostProcess wrote (the status line says
  // it); empty when its job was queued.
  const std::string& NoJobReason() const { return noJobReason_; }
  // Gives up the tape of a failed attempt: nothing is written, an existing
  // tape stays as it was.
  void DiscardTape();
  int CreateAuxiliaryTape();
  int IsWithinLimits(double x, double y) const;
  // A position as the machine's axis counts it: negated on an axis the
  // driver settings reverse.
  double MachineX(double x) const { return reverseX != 0 ? -x : x; }
  double MachineY(double y) const { return reverseY != 0 ? -y : y; }
  int GetPPNumber() const { return ppNumber_; }

  int StartListing();
  void AddListingLine(int column, std::string_view text);
  int NextListingLine(int* column, std::string* text);

  // What the run and the drivers read.
  void SetComponent(const Element* component) { component_ = component; }
  const Element* Component() const { return component_; }
  void SetTypeCode(int code) { typeCode_ = code; }
  int TypeCode() const { return typeCode_; }
  const std::string& ProgID() const { return progID_; }
  const std::string& TapePath() const { return tapePath_; }
  const std::string& BaseName() const { return baseName_; }
  // The tape's file name, as its header names it: "PLATE.TAP".
  std::string TapeName() const { return baseName_ + fileExtension_; }
  // Gives the tape the name the user typed, in upper case, in the
  // component's tape folder; a name without an extension gets the
  // machine's FileExtension. The header, the queue entry and an auxiliary
  // copy named after the tape follow it; the program ID stays. A name that
  // is no safe file name as typed or with its extension (IsSafePathName: a
  // blank first or last, say), with an empty part before its first dot or
  // more than 50 characters there, or with a comma, which the job queue
  // entry cannot hold, is refused: false, and the tape keeps its name.
  bool NameTape(std::string_view name);
  const std::string& QueueName() const { return queueName_; }
  const std::string& HeaderText() const { return headerText_; }
  const std::string& StartCode() const { return startCode_; }
  const std::string& EndCode() const { return endCode_; }
  std::filesystem::path JobQueueHostPath();
  double Thickness() const { return thickness_; }
  const std::string& TapeBytes() const { return tape_; }
  bool TapeOpen() const { return tapeOpen_; }
  int LineCount() const { return lineCount_; }
  int BlockNumber() const { return blockNumber_; }
  const DrillPostEnvironment& Environment() const { return env_; }
  HWND Owner() const { return owner_; }

  double plateClampIncX = 0, plateClampIncY = 0, clampSize = 0;
  int proportionalClamping = 0;
  int spindles = 1;
  double minSpindleSep = 1, maxSpindleSep = 1;
  int reverseX = 0, reverseY = 0, reverseZ = 0;
  double minXLimit = -999999.9999, maxXLimit = 999999.9999, minYLimit = -999999.9999, maxYLimit = 999999.9999;
  int noTapeHeader = 0;
  int deviceFlag = 0;
  int fileFlag = 0;
  unsigned char parityMode = 0;

 protected:
  // Keeps the first failure of the attempt.
  void FailOutput(std::string message) {
    if (outputFailure_.empty()) outputFailure_ = std::move(message);
  }

  NumberFormatField fields_[kFieldCount];
  // Driver defaults, set by each driver's constructor.
  std::string queueName_;
  std::string defaultStartCode_ = "NONE";
  std::string defaultEndCode_ = "NONE";
  int useComponentName_ = 0;
  int progIDLen_ = 15;
  int progIDPad_ = 0;
  int progIDNumeric_ = 0;
  int blockNumber_ = 0;
  int blockIncrement_ = 1;

 private:
  int CheckedMessage(const std::string& text, const std::string& caption, UINT type);
  // Tells that the job of the written tape could not be queued: 0.
  int QueueFailed(const std::string& why);
  // The step of EndPostProcess that writes the tape and its job.
  int WriteTapeAndJob();
  void ShowStatus(const std::string& text);
  void EmitLine(const std::string& line, int toDevice);
  // The tape `base` + `extension` in the component's tape folder, upper
  // case, as written; *valid is false when a part could step out of the
  // folder, the base is empty or the path is longer than 259 characters.
  std::string TapePathFor(const std::string& base, const std::string& extension, bool* valid) const;

  DrillPostEnvironment env_;
  int typeCode_ = 0;
  int ppNumber_ = 0;
  bool progIDSet_ = false;
  const Element* component_ = nullptr;
  double thickness_ = 0;
  std::string progID_;
  std::vector<ListingLine> listing_;
  std::size_t listingCursor_ = 0;
  bool tapeOpen_ = false;
  bool tapeWritten_ = false;
  bool deviceOpen_ = false;
  int lineCount_ = 0;
  std::string tape_;
  std::string fileExtension_ = ".TAP";
  std::string tapePath_;
  bool tapePathValid_ = false;
  std::string auxFilePath_;
  std::string auxExtension_ = ".TAP";
  int auxUseProgID_ = 1;
  int auxNoTapeHeader_ = 1;
  std::string auxiliaryPath_;
  HWND owner_ = nullptr;
  std::string baseName_;
  std::string startCode_ = "NONE";
  std::string endCode_ = "NONE";
  std::string headerText_;
  std::string heldLine_;
  bool haveHeldLine_ = false;
  int heldToDevice_ = 0;
  bool jobQueueResolved_ = false;
  std::string jobQueueFile_;
  bool queueJob_ = false;
  bool replaceDeclined_ = false;
  int queueEntryResult_ = 1;
  std::string noJobReason_;
  std::string outputFailure_;
};

}  // namespace korv
