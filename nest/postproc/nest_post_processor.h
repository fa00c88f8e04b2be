#pragma once
// The base of every cutting post-processor: one object turns one nest into
// one NC program. The base holds the nest, the settings of the machine's
// PostProc section, the outputs (tape file, serial device or networked
// punch), the tool state and the clamp window, and decides what is emitted
// and in which order; a machine class supplies the block formats through
// the virtual operations below (kept in their historical order).
//
// A run is abandoned from any depth by throwing PostProcessAbort after the
// operation that found the fault has told the user; only the run catches it.
//
// The tape is assembled in memory and written whole, through a unique
// temporary file renamed over the tape, when the program ends: a run that is
// abandoned or fails leaves no partial tape and never touches the tape a
// queue entry already names.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/model/point.h"
#include "common/settings/program_id_counter.h"
#include "nest/postproc/clamp_geometry.h"
#include "common/settings/job_queue_value.h"
#include "nest/postproc/cut_segments.h"
#include "platform/comm/comm_state.h"
#include "platform/win/message_sink.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;
struct LeadInRecord;
struct LeadOutRecord;
struct LineMarkFont;
class NestPostProcessor;
class TapeDevice;

// Thrown to abandon a post-processing run; the message has been shown.
struct PostProcessAbort {};

// Thrown when the user would not have a queued tape replaced: nothing was
// written, and the run asks for another tape name in the options dialog.
struct TapeReplaceDeclined {};

// Strings of the common resource library shown before a run is abandoned.
inline constexpr int kUnknownStartPositionString = 50540;
// Shown before a run is abandoned for a number the tape cannot hold.
inline constexpr const char* kTapeNumberText = "Number too large for the tape\nAbandoning Post Processing";
inline constexpr const char* kTapeNumberCaption = "Post Processing";

// Start corners (the radio-button numbers of the options dialog).
inline constexpr int kStartLeft = 198;
inline constexpr int kStartRight = 199;
inline constexpr int kStartUser = 200;

// Where a run started from `corner` puts the tool on the nest: the top
// left corner for Right Handed, the bottom left for Left Handed, the start
// marker (or the datum without one) for the user start; none for any
// other corner.
std::optional<Point> StartOrigin(const Element* nest, int corner);

// Output modes.
inline constexpr int kModeNone = 0;
inline constexpr int kModeTraverse = 1;
inline constexpr int kModeCutting = 2;
inline constexpr int kModeMarking = 3;

// How the post-processor talks to the user and reaches the windows of the
// run: its boxes and warnings go through the message sink, the rest are the
// run's windows. Every entry has a neutral default, so a test overrides only
// what it watches.
class NestPostUi : public MessageSink {
 public:
  // A message box; the answer (IDABORT when nobody answers).
  int ShowMessageBox(const std::string& /*text*/, const std::string& /*caption*/, unsigned /*style*/) override {
    return IDABORT;
  }
  virtual void ShowStatusText(const std::string& /*text*/) {}
  // Whether the tape that other queued jobs name is written over, those
  // jobs going with it (TapeReplaceQuestion). No unless the user says Yes:
  // No is the default button.
  virtual bool ConfirmTapeReplace(const std::string& question) {
    return ShowMessageBox(question, "Post Processing", kTapeReplaceQuestionStyle) == IDYES;
  }
  // Shows string `id` of the common resource library as a warning: only the
  // window side holds that library.
  virtual void ShowStringMessage(int /*id*/) {}
  // The options dialog (PPOPTIONS) on this object: nonzero when accepted.
  virtual int RunOptions(NestPostProcessor& /*pp*/) { return 0; }
  virtual void MarkDocumentModified() {}
  // After the dialog: the print job with the analysis and page heading,
  // the analysis export, the verify display's drawing context.
  virtual void PrepareOutput(NestPostProcessor& /*pp*/) {}
  // At cleanup: pens restored, print job ended or drawing context released,
  // main window enabled, verify dialog destroyed.
  virtual void ReleaseOutput(NestPostProcessor& /*pp*/) {}
  // The verify display's line of a reclamp, in the rapid pen.
  virtual void ShowReclampShift(const Point& /*from*/, const Point& /*to*/) {}

  // ---- The verify display: the tool path drawn over the nest (or on the
  // printed page). `cutting` picks the solid cutting pen over the dotted
  // rapid pen.
  virtual void DrawPathLine(const Point& /*from*/, const Point& /*to*/, int /*cutting*/) {}
  // The counter-clockwise arc from start to end.
  virtual void DrawPathArc(const Point& /*centre*/, const Point& /*start*/, const Point& /*end*/, double /*radius*/,
                           int /*cutting*/) {}
  virtual void DrawPathCircle(const Point& /*centre*/, double /*radius*/, int /*cutting*/) {}
  // A punch mark: the point cross in the cutting pen.
  virtual void DrawPathPunch(const Point& /*point*/) {}
  // A text at a plate point: boxed (the cutting order of a part) or plain
  // (the loop label).
  virtual void DrawPathText(const Point& /*at*/, const std::string& /*text*/, int /*boxed*/) {}
  // An entity of the nest as the nest shows it, with `pen` (kPenNormal, or
  // kPenBackground to rub it out), moved by `offset` for the drawing.
  virtual void DrawNestEntity(Element* /*entity*/, int /*pen*/, const Point& /*offset*/) {}
  // A line-marking text at its position plus `offset`, in the cutting pen.
  virtual void DrawMarkingText(Element* /*text*/, const Point& /*offset*/) {}
  // The verify dialog: opened for a verified run; the pump gives the user
  // control between two steps and answers 0 when the run was cancelled.
  virtual void OpenVerify(NestPostProcessor& /*pp*/) {}
  virtual int PumpVerify(NestPostProcessor& /*pp*/) { return 1; }

  // ---- The run around the post-processor.
  // The Select Post Processor dialog: the chosen kind (it keeps LastPP and
  // the cut mode), 0 for Cancel.
  virtual int SelectPostProcessor() { return 0; }
  // The main window: invalidated at the start of a run, updated once the
  // output is open, refreshed (Graphics/Refresh) after an interrupted run.
  virtual void InvalidateView() {}
  virtual void UpdateView() {}
  virtual void RefreshView() {}
  // The skeleton cuts of the nest, built while the wait cursor shows; none
  // when the nest has no skeleton to cut.
  virtual std::unique_ptr<CutSegmentSource> MakeSkeletonCutter(Element* /*nest*/) { return nullptr; }
};

// Pens of DrawNestEntity.
inline constexpr int kPenNormal = 0;
inline constexpr int kPenBackground = 1;

// The settings of a PostProc section. The machine class stores its own
// defaults here before LoadPostProcessorSettings reads the section over them.
struct PostProcSettings {
  double maxRadius = 99999;
  double chordHeight = 0.25;
  double maxMove = 99999;
  int moveHome = 0;
  std::string startCode;
  std::string endCode;
  int kerfStartMode = 1;
  int progIDLen = 14;
  int progIDPad = 0;
  int progIDNumeric = 0;
  int noTapeHeader = 0;
  std::string fileExtension = ".TAP";
  std::string auxFilePath;
  int auxUseProgID = 1;
  std::string auxFileExtension = ".TAP";
  int auxNoTapeHeader = 1;
  int heightControlFreeze = 0;
  std::string jobQName;
  int arcSplitting = 0;
  double plateClampIncX = 0;
  int lowPowerPierceOpenMinors = 0;
  std::string plasmaOnCode;
  std::string plasmaOffCode;
  int plasmaOverride = 0;
  int vectorTextMarking = 0;
  double autoPrePierceThickness = 1000;
  double prePierceRadius = 1;
  int prePierceKerf = 0;
  int lowPowerPrePierce = 0;
  int lowPowerPrePierceCutting = 0;
  double heightOnDwell = 2;
  double heightOffDwell = 2;
  std::string lineOnCode;
  std::string lineOffCode;
  std::string lineOffsetOnCode;
  std::string lineOffsetOffCode;
  std::string textMarkFontSizeCode = "225";
  std::string textMarkTextAngleCode = "226";
  std::string textMarkTextStartCode = "224";
  std::string textMarkTextEndCode = "4";
  std::string textMarkOffsetOnCode = "114";
  std::string textMarkOffsetOffCode = "12";
  int punchEnabled = 0;
  std::string punchOnCode;
  std::string punchOffCode;
  std::string punchOffsetOnCode;
  std::string punchOffsetOffCode;
};

// The outputs chosen for the run.
struct PostOutputSwitches {
  int device = 0;  // ToPsion
  int tapeFile = 0;
  int printer = 0;
  int analysis = 0;
  int exportAnalysis = 0;
  int verify = 0;
  int toJobQueue = 0;
};

// The nest's options for this run (from the header and the dialog).
struct PostNestOptions {
  int looping = 0;
  int loopCheck = 0;
  int nestHasLineMarking = 0;
  int markPlateFirst = 0;
  int tracePlateOutline = 0;
  int prePiercingEnabled = 0;
  int prePiercePlate = 0;
  int freezeHeightWhileMarking = 0;
  int nestHasPunching = 0;
  int punchAllFeatures = 0;
  int punchPlateFirst = 0;
  int nestHasGroups = 0;
  int kerfProgrammed = 0;
};

// What the machine has been told (kept by the virtual operations).
struct PostToolState {
  int outputMode = kModeNone;
  int heightControl = 0;  // 1 frozen
  int process = 0;
  int lineMarking = 0;
  int kerf = 1;  // -1 right, 0 off, 1 left
  int loopKerfSide = 0;
  int lineOffset = 0;
  int punchOffset = 0;
  int loopOpen = 0;
  int loopClosed = 0;
  int plasmaHold = 0;
  int blockNumber = 0;
};

// What the path wants while reclamping, restored where it re-enters the
// clamp window.
struct ClampWantedState {
  int suspended = 0;
  int process = 0;
  int lowPowerCut = 0;
  int heightFrozen = 0;
  int kerfSide = 1;
  int lineOffset = 0;
  int lineMarking = 0;
};

class NestPostProcessor {
 public:
  explicit NestPostProcessor(NestPostUi* ui = nullptr);
  virtual ~NestPostProcessor();
  NestPostProcessor(const NestPostProcessor&) = delete;
  NestPostProcessor& operator=(const NestPostProcessor&) = delete;

  // ---- Virtual operations, in slot order.
  virtual void StartProgram();
  virtual void LoadSettings(int n) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void ArcTo(double endX, double endY, double centreX, double centreY, int direction) = 0;
  virtual void KerfOff() { tool.kerf = 0; }
  virtual void KerfLeft() { tool.kerf = 1; }
  virtual void KerfRight() { tool.kerf = -1; }
  virtual void BeginLoop() = 0;
  virtual void EndLoop() = 0;
  virtual int IsLoopActive() = 0;
  virtual void ProcessOn() {
    tool.process = 1;
    tool.plasmaHold = 0;
  }
  virtual void ProcessOff() { tool.process = 0; }
  virtual void LowPowerPierce() {}
  virtual void LowPowerCut() {}
  virtual void FreezeHeightControl() { tool.heightControl = 1; }
  virtual void ReleaseHeightControl() { tool.heightControl = 0; }
  virtual void ProgramStop() = 0;
  virtual int Reclamp();
  virtual void LineOffset(int /*on*/) {}
  virtual void LineOn() { tool.lineMarking = 1; }
  virtual void LineOff() { tool.lineMarking = 0; }
  virtual void Punch() {}
  virtual void PunchOff() {}
  virtual double RoundCoordinate(double value) = 0;
  virtual void LineBlock(double dx, double dy) = 0;
  virtual void ArcBlock(double dx, double dy, double i, double j, int direction) = 0;

  // ---- Base class.
  // Reads section PostProc<n + 1> of the configuration file over the class
  // defaults.
  void LoadPostProcessorSettings(int n);
  void SetNest(Element* header);
  Element* Nest() const { return nest_; }
  // The options dialog and the preparation of the outputs; nonzero when
  // the user accepted.
  int RunOptionsDialog();
  int IsValidProgID(const char* text) const;
  std::string PadProgID(std::string_view text) const;
  int StoreProgID(std::string_view text);
  // The number the options dialog reserved from the site's counter for
  // this run's tape (none when the nest had one or another was typed).
  ProgramIdCounter reservedProgId;
  // After a run stopped before its tape was written: the reserved number
  // given back to the counter while the counter still holds it, and the
  // nest no longer carrying it. The number given back, or empty.
  std::string GiveBackReservedProgID();
  std::string FormatBlockNumber();
  int IsPunchPlateFirst() const { return settings.punchEnabled != 0 ? options.punchPlateFirst : 0; }
  int IsMarkPlateFirst() const { return options.markPlateFirst; }
  int IsLoopClosed() const { return tool.loopClosed; }
  void Cleanup();

  // ---- Tape output.
  int BuildTapePath(std::string_view drive, std::string_view directory);
  int OpenTapeOutput();
  void WriteTapeHeader();
  int WriteTapeLine(std::string_view text, int toDevice);
  int WriteTapeBuffer(int toDevice);
  void WriteTapeBytes(std::string_view bytes);
  void WriteBlankTape(int count);
  // Flushes the held line and writes the tape file with its job queue
  // entry (WriteTapeAndJob).
  void EndProgram();

  // ---- Template codes and code lines.
  void EmitCode(std::string_view code);
  void ExpandTemplate(std::string_view piece);
  std::string ExpandTemplateText(std::string_view piece);
  void WriteEndCode() { EmitCode(settings.endCode); }
  static std::vector<std::string> SplitCodeLines(std::string_view code);
  void SetPunchOffset(int on);
  void SetTextMarkOffset(int on);
  void SetPlasmaHold(int on);
  void WriteTextMarkSize(double size);
  void WriteTextMarkAngle(double angle);
  void WriteTextMarkBracket(int start);
  // Writes a code line by line when it holds ",", else as one line.
  void WriteCodeLines(std::string_view code);

  // ---- Output modes and guarded operations.
  void EndOperation();
  void BeginCut(signed char kerfSide);
  void BeginLineMarking();
  void GuardedKerfOff();
  void GuardedKerfLeft();
  void GuardedKerfRight();
  void GuardedBeginLoop();
  void GuardedEndLoop();
  void GuardedProcessOn();
  void GuardedProcessOff();
  void GuardedLowPowerPierce();
  void GuardedLowPowerCut();
  void GuardedFreezeHeight();
  void GuardedReleaseHeight();
  void GuardedProgramStop();
  void GuardedLineOffset(int on);
  void GuardedLineOn();
  void GuardedLineOff();
  void GuardedPunch();
  void GuardedPunchOff();

  // ---- Moves and the clamp window.
  void MoveTo(double x, double y);
  void ArcMoveTo(double endX, double endY, double centreX, double centreY, int direction);
  void MoveBy(double dx, double dy);
  void ArcMoveBy(double dx, double dy, double centreDx, double centreDy, int direction);
  int NeedsChords(const Point& end, const Point& centre) const;
  void EmitArcAsChords(const Point& end, const Point& centre, int direction);
  void PierceAt(double x, double y);
  void TracePlateOutline();
  void FinishAtHome();
  int IsInClampWindow(double x) const;
  double ClampLeft() const { return clampShift_; }
  // Whether no clamp position follows this one.
  bool LastClampPosition() const;
  ClampWindow CurrentClampWindow() const;
  void LeaveClampWindow();
  void EnterClampWindow();
  void SetInstanceOffset(double x, double y) { instanceOffset = {x, y}; }
  void SetInstanceNumberBase(int base) { instanceNumberBase = base; }

  // ---- Part cutting sequence. `first` and `last` are the run's looping
  // flags: the entity is the first or the last cuttable entity of a
  // looping tape.
  // Punching, line marking and minor profiles of a placed instance; 1 when
  // anything was emitted.
  int PunchAndMarkInstance(Element* instance, int first, int last);
  // The major profiles of a placed component (the loop's end instead for
  // the last instance of a loop).
  void CutInstance(Element* instance, int first, int last);
  // A placed group along its own cutting path.
  void CutGroupPath(Element* groupInstance, int first, int last);
  // One profile of a component element at the instance position (x, y),
  // with the lead-in and lead-out given or the element's own.
  void CutProfile(Element* element, double x, double y, const LeadInRecord* leadIn, const LeadOutRecord* leadOut,
                  int first);
  // 1 when the instance has line marking (and it was marked).
  int MarkInstanceProfiles(Element* instance, int first, int last);
  // 1 when the instance has punch sets that qualify.
  int PunchInstance(Element* instance, int first, int last);
  // A stop or start marker or an inter-component move.
  int EmitMove(Element* entity, int onlyStart);
  void CloseLoopAt(double x, double y);
  void EmitSkeletonCuts(CutSegmentSource& cutter, int pierceOnly);
  // The passes over the whole nest before the parts are cut; each does
  // nothing unless its option is on.
  void PunchFirstPass(Element* nest);
  void MarkFirstPass(Element* nest);
  void PrePiercePass(Element* nest, CutSegmentSource* skeleton);
  Element* FirstCuttable() const { return firstCuttable_; }
  Element* LastCuttable() const { return lastCuttable_; }

  // ---- Line-mark font and text marking.
  // Loads the stroke font once per object; 1 when loaded.
  int LoadLineMarkFont();
  // Marks one line-marking text ("!" first): with the control's text codes,
  // or stroke by stroke with the font under VectorTextMarking. `first` and
  // `last` are the run's looping flags.
  void MarkText(Element* text, int first, int last);
  void MarkTextWithFont(Element* text, int first, int last);
  const LineMarkFont* Font() const { return font_.get(); }

  // ---- Verify display.
  // Opens the verify dialog for a verified run on the screen.
  void OpenVerifyDialog();
  // Gives the user control between two steps; 0 when the run was
  // cancelled (the caller abandons it).
  int PumpMessages();
  // PumpMessages, abandoning the run when the user cancelled.
  void PumpOrAbandon();
  // A straight move just made: from the current point minus (dx, dy) to
  // the current point.
  void DrawVerifyLine(double dx, double dy);
  void DrawVerifySegment(const Point& from, const Point& to);
  // A circular move just made: it started at the current point minus
  // (dx, dy) about that start plus (i, j); a move back to its start is a
  // full circle.
  void DrawVerifyArc(double dx, double dy, double i, double j, int direction);
  void DrawVerifyPunch(const Point& point);
  // "LOOP" at the current point.
  void DrawVerifyLoopLabel();
  // An entity of the nest, moved by `offset` (the group it lies in) for
  // the drawing.
  void DrawVerifyElement(Element* entity, int pen, const Point& offset = {0, 0});
  // Whether the output waits for the user between steps.
  bool VerifyWaits() const { return output.printer == 0 && output.verify != 0; }

  // ---- Job queue entry and auxiliary tape.
  // The job queue entry is written with the tape, at the end of the
  // program: 1 when it was written or none was to be; 0 when it was
  // refused or failed (told to the user then).
  int QueueEntryResult() const { return queueEntryResult_; }
  int IsProgIDQueued(std::string_view progID);
  // The job queue file as this run reaches it: the configured path with
  // the remote drive's letter where the production drive is the remote
  // one, worked out once per program run.
  std::string JobQueueFilePath();
  // 1 when copied (or nothing to copy), 0 when given up.
  int CreateAuxiliaryTape();
  std::string AuxiliaryTapePath() const;

  // ---- What the run, the dialogs and the machine classes read and set.
  PostProcSettings settings;
  PostOutputSwitches output;
  PostNestOptions options;
  PostToolState tool;
  ClampWantedState wanted;
  int machineKind = 0;
  // The machine's name as the configuration's [PostProcessors] entry gives
  // it (empty without one): the options dialog names it in its refusals.
  std::string machineName;
  // The class can write a looping tape (its default; the options dialog
  // offers Looping only then).
  int loopingSupported = 0;
  // The control cuts plasma as well as oxy-fuel, by the process the nest's
  // material names: only then is plasmaProcess read from the material, and
  // a plasma cut holds the torch height (48, 47) and freezes it before a
  // lead-out.
  bool plasmaByMaterial = false;
  int plasmaProcess = 0;
  int headerMachineCode = 0;
  int startCorner = kStartRight;
  unsigned char parityMode = 0;
  int deviceThroughTempFile = 0;
  double pierceTime = 0;
  double thickness = 0;
  int instanceNumberBase = 0;
  Point instanceOffset{0, 0};
  Point current{0, 0};
  Point lastLineTo{0, 0};
  Point origin{0, 0};
  Point loopOffset{0, 0};
  Point lastMoveEnd{0, 0};
  int outsideWindow = 0;
  int tapeLineCount = 0;
  std::string lineBuffer;  // the machine classes format into it
  std::string heldLine;    // written by the next WriteTapeLine
  int heldToDevice = 0;
  std::string nestName;
  // The tape name the options dialog offers in place of the nest's name:
  // the one the user would not have replace a queued tape.
  std::string offeredTapeName;
  std::string tapeName;
  std::string tapePath;
  NestPostUi* ui() const { return ui_; }
  const std::string& TapeBytes() const { return tape_; }
  bool TapeOpen() const { return tapeOpen_; }
  bool TapeWritten() const { return tapeWritten_; }
  // The program ran to its end and, when a tape file was chosen, its tape
  // was written: what the printout of the run belongs to.
  bool OutputInPlace() const { return programEnded_ && (output.tapeFile == 0 || tapeWritten_); }
  TapeDevice* Device() const { return device_.get(); }

 protected:
  bool Reclamping() const { return settings.plateClampIncX > 0; }
  // Whether a guarded operation reaches the machine now: always without
  // reclamping, else only inside the clamp window.
  bool ReachesMachine() const { return !Reclamping() || outsideWindow == 0; }
  int Ask(const std::string& text, const std::string& caption, UINT type);
  void Status(const std::string& text);
  // Shows the message and abandons the run.
  [[noreturn]] void AbandonRun(const std::string& text, const std::string& caption);
  // A number of the nest made a whole one of the tape, truncated toward zero
  // or rounded (halves away from zero). A tape number is 32 bits at most, as
  // the controls read it; one that does not fit (a plate or a position of
  // 1.7e38 in a nest file) is never written wrapped: the run is abandoned
  // with kTapeNumberText.
  int TapeTruncated(double value);
  int TapeRounded(double value);

 private:
  void ClipStraightMove(double x, double y);
  // Whether the path wants the process or line marking on.
  bool ToolWanted() const;
  // The leave of a cut that stopped on the right boundary, put off until
  // the path shows it goes no further into the window; everything but a
  // move back into the window carries it out first.
  void FlushDeferredLeave();
  void ClipArcMove(const Point& end, const Point& centre, int direction);
  void FlushHeldLine();
  // Device bytes; a failed write abandons the run.
  void WriteDeviceBytes(std::string_view bytes, bool oneByOne);
  void OutputReadableHeader(const std::string& text);
  void RestoreDeviceSettings();
  void CloseDevice();
  void DiscardTape();
  // The tape and, with To Job Queue, its entry, as one step under the job
  // queue file's lock. A tape that jobs of other program ids name (in any
  // queue) is replaced only when the user says Yes; No abandons the run
  // with nothing written, as does a queue file that stays locked or a tape
  // that cannot be written.
  void WriteTapeAndJob();
  // Tells why the tape could not be queued; 0.
  int QueueFailed(const std::string& queueFile, const std::string& why);

  NestPostUi* ui_ = nullptr;
  NestPostUi defaultUi_;
  Element* nest_ = nullptr;
  Element* firstCuttable_ = nullptr;
  Element* lastCuttable_ = nullptr;
  double clampShift_ = 0;  // the distance reclamped so far
  bool leaveDeferred_ = false;
  std::string tape_;
  bool tapeOpen_ = false;
  bool tapeWritten_ = false;
  int queueEntryResult_ = 1;
  // Why no job names the tape written (said on the status line); empty when
  // its job was queued.
  std::string noJobReason_;
  bool haveHeldLine_ = false;
  bool programEnded_ = false;
  bool tapePathValid_ = false;
  bool cleanedUp_ = false;
  std::unique_ptr<TapeDevice> device_;
  std::unique_ptr<LineMarkFont> font_;
  bool fontTried_ = false;
  DCB savedDcb_;  // the configured settings of the device's line
  bool deviceSettingsChanged_ = false;
  bool jobQueueResolved_ = false;
  std::string jobQueueFile_;
};

// Clips `value` to `size` characters.
std::string CutText(std::string text, std::size_t size);

}  // namespace korv
