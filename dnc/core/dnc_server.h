#pragma once
// The DNC server core: the port table and its scheduler, the serial lines
// with their multiplexer framing, the TCP connections to the machines, the
// serving of tapes from the job queue, uploads, output filters, the
// transaction log and the configuration. Everything runs on one EventLoop
// and one thread; no operation waits by running a nested loop.
//
// The machine dialogues plug in by machine type (RegisterDialogue): the
// scheduler calls a dialogue for every phase the core does not serve
// itself, and once more whenever the port's time-out has passed. A dialogue
// only changes its port's record and calls the operations below. Three
// rules keep the core's bookkeeping right:
// - a step that waits for its machine leaves the phase as it is (the ports
//   are walked again at once while their phases keep changing);
// - a dialogue done with the queue listing calls ReleaseQueueListing
//   rather than counting ListingUsers down itself;
// - CloseTransferFile discards an unfinished upload: a finished upload is
//   handed to phase 12, which stores it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dnc/core/dnc_host.h"
#include "dnc/core/dnc_state.h"
#include "dnc/core/port_check_inputs.h"
#include "jobqueue/store/large_ini.h"
#include "platform/fs/file_identity.h"
#include "platform/fs/spare_descriptor.h"
#include "platform/comm/tcp_socket.h"
#include "platform/events/event_loop.h"

namespace korv {

class CommControl;

// Why the server cannot start on its job queue file, as its start-up box
// says it: the file met at `file` (not found, not a file with what stands
// there and what to do, unreadable, with
// `readError` the runtime error number of its reading, 0 when it was read)
// or its FileVersion `version`, which must be 1; empty when it can start.
std::string JobQueueFileRefusal(std::string_view file, int readError, double version);
class DncServer;
struct PortFile;
struct FilterRun;
struct JobStamp;

// Host path of the server's settings file: jobqueue32.ini in the Windows
// directory, or jobqueue.ini there when that cannot be found.
std::string GetJobQueueIniPath();

// One dialogue step for a port, the entry of a machine dialogue module.
using ServePortFn = void (*)(DncServer& server, int16_t port);

// Results of GetProgram.
inline constexpr int16_t kProgramNotInQueue = -1;
inline constexpr int16_t kProgramFileError = -2;
// The output filter is still running: the port asks again at its next turn.
inline constexpr int16_t kProgramFilterRunning = -3;

// Seconds an active port may stay silent while its request is recognised;
// a dialogue without a time-out of its own keeps this one.
inline constexpr float kDetectTimeoutSeconds = 5;

// A TCP machine that is not connected is asked again at most this often:
// the time-out of a port waiting for its machine's request. A machine that
// goes away is asked again at once, and then once per interval, so it is
// connected again at most one interval after it comes back.
inline constexpr int kReconnectMs = static_cast<int>(kDetectTimeoutSeconds * 1000);
// A machine switched off at the wall, or whose cable or switch is gone,
// leaves its connection open without a word, and a connection thought open
// is never asked again. It is asked after 10 s of silence, every 5 s, and
// given up after 3 asks without an answer, or when data sent is still not
// acknowledged after 25 s: a dead link is found within 25 s (a machine that
// came back with a fresh start answers the first ask with a reset, at
// once), and the machine is connected again at most one reconnect interval
// later. A machine that is there answers in its network stack; nothing
// reaches the line.
inline constexpr SocketKeepAlive kMachineKeepAlive{10, 5, 3, 25000};
static_assert(kMachineKeepAlive.idleSeconds + kMachineKeepAlive.probes * kMachineKeepAlive.intervalSeconds +
                      kReconnectMs / 1000 < 60,
              "a machine whose link died silently is connected again within a minute of its coming back");
// Descriptors the server holds besides one connection and one tape per TCP
// port: the log, the job queue file with its lock and temporary file, the
// settings, the serial lines, an output filter, the event loop, the windows.
inline constexpr long kDescriptorsBesidesPorts = 32;

// Log lines kept while the log cannot be written (a full drive), to be
// written once it can: about 20 minutes of a busy server's lines. Lines past
// that are counted, and the count is logged in their place.
inline constexpr size_t kHeldLogLines = 5000;
// How often kept log lines are tried when no new line comes to take them.
inline constexpr int kHeldLogRetryMs = 1000;

// The longest tape line the server sends, and the longest upload line it
// stores, without its line end: far above the longest block any control
// takes (an ESAB or RTU packet carries 255 characters, the controls' block
// buffers a few hundred), and well inside the serial output buffer a line
// must fit in with its framing. A longer line, or a file that is no tape at
// all (64 MB without a line end), ends its transfer as a failed one.
inline constexpr size_t kMaxTapeLineLength = 4096;
// What a port keeps of its machine's input that the dialogue has not taken:
// room for several of the longest lines with their framing. Input that
// forms no request or line of the dialogue within that is dropped, with one
// log line for each burst of it; a TCP machine that sends faster than its
// port takes lines is held back by the network's own flow control instead.
inline constexpr size_t kMaxPortInput = 4 * kMaxTapeLineLength;
// The log and status line of a port's transfer that ran out of memory,
// followed by the program's name.
inline constexpr char kOutOfMemoryTransferText[] = "Not enough memory, Transfer Failed.. ";
// Why input is dropped that came past the port's room while it was let go:
// the newest is kept for the machine's next request.
inline constexpr char kWhileLetGo[] = "past the Port's Room while it was let go";
// Drops of one port's input closer together than this are one burst: a
// machine flooding the line is logged once, not once a tick.
inline constexpr int kInputBurstGapMs = 5000;

// Scheduler intervals.
inline constexpr int kBusyIntervalMs = 50;
inline constexpr int kIdleIntervalMs = 500;
// A tick walks the active ports again and again, letting the loop run the
// events that are ready between two walks, while its walks move ports on;
// it ends when every active port waits for its machine, or once it has
// walked this long. A machine's input, and the end of a send on its
// connection, start a tick at once, so ports whose machines and lines keep
// answering are served without a pause. The budget holds back only steps
// that go on without a word from any machine or line (a dialogue going
// round its phases by itself): they get this much of each busy interval,
// not the whole processor.
inline constexpr int kTickBudgetMs = 20;
static_assert(kTickBudgetMs < kBusyIntervalMs, "a tick's walks leave part of each busy interval to the rest");
// The longest an output filter may take before it is killed.
inline constexpr int kFilterLimitMs = 60000;

// Monitor points of the re-entrancy monitor.
inline constexpr int kMonitorTick = 0;
inline constexpr int kMonitorSystemCheck = 1;
inline constexpr int kMonitorSerialEvent = 2;

class DncServer {
 public:
  DncServer(EventLoop& loop, DncServerHost& host);
  ~DncServer();
  DncServer(const DncServer&) = delete;
  DncServer& operator=(const DncServer&) = delete;

  DncHostState& state() { return state_; }
  const DncHostState& state() const { return state_; }
  PortRecord& port(int16_t n) { return state_.Ports[static_cast<size_t>(ValidPort(n) ? n : 0)]; }
  DncServerHost& host() { return host_; }
  EventLoop& loop() { return loop_; }

  // ---- Machine dialogues and neighbours ----
  void RegisterDialogue(int16_t machineType, ServePortFn serve);
  // Batch post box and system check, supplied by the program.
  void SetBatchProcessor(std::function<int16_t(int16_t op, int16_t port)> run) { batch_ = std::move(run); }
  void SetSystemCheck(std::function<void(bool automatic)> run) { systemCheck_ = std::move(run); }
  // The batch post box; -3 when none is installed.
  int16_t RunBatchProcessor(int16_t op, int16_t port);

  // ---- Configuration ----
  // Reads the settings and the system configuration into the state and
  // the status window. False when the program must end (the job queue file
  // has another version, or the user chose Cancel on a bad TCP entry).
  bool LoadDncConfiguration();
  int16_t LoadPortList(int16_t p, const std::string& section, int16_t n);
  void BuildDetectPriority();
  // Writes the keys the dialogs change; false when the file refused it.
  bool SaveDncSettings();
  // Every port idle; in single mode port 1 waits for recognition.
  void InitialisePorts();

  // ---- Scheduler ----
  // Starts the scheduler timer (idle rate).
  void Start();
  void SetSchedulerRate(bool busy);
  int schedulerIntervalMs() const { return intervalMs_; }
  // One tick (public so a host can drive it from its own timer): it walks
  // the active ports once, and again after the loop's turn while kTickBudgetMs
  // allows and its walks move ports on.
  void Tick();
  void AddActivePort(int16_t port);
  void DeactivatePort(int16_t position);
  void DispatchPortProtocol(int16_t port);
  void DetectMachineType(int16_t port);
  // The port's time-out clock runs on the steady clock: a step of the time
  // of day neither ends a wait nor makes one longer. Within a walk of the
  // ports it runs to the walk's start, when the server last took in what
  // every machine had sent: time the server then spends on other ports (a
  // slow disk's flush of an upload) is not the machine's silence.
  bool PortTimedOut(int16_t port) const;
  void ResetPortTimer(int16_t port);
  // Milliseconds since the port's time-out clock was last restarted.
  std::int64_t PortTimerElapsedMs(int16_t port) const;
  // Logs and shows the port's time-out: its transfer mode, the program's
  // name and the phase, followed by `detail`.
  void ReportPortTimeout(int16_t port, const std::string& detail = "");
  // The time-out of an upload the dialogue stores as received (a control
  // that sends no end of upload ends every upload this way): the lines
  // stored follow the phase, so the log shows what replaced an earlier
  // upload of the name. Without an open upload, as any time-out.
  void ReportUploadTimeout(int16_t port);
  // The port's time-out came while its dialogue still took its request's
  // program name: the request is refused, logged once with the machine
  // type, what came of the name and why. True then, and the dialogue ends
  // it with its type's own refusal; false when the name had been taken.
  bool RefuseHalfRequest(int16_t port);
  // The name a dialogue on trial took is refused (no such program, a name
  // no file can have, a failed check): when a whole request the line would
  // go to began inside it at a quiet start, that request was sent after a
  // stray's word and the line goes to it instead of the refusal. True then,
  // the port let go; the dialogue refuses otherwise.
  bool YieldFromRefusedName(int16_t port);
  // A dialogue on trial found that what followed its request's word is no
  // name of its type (a Burny 4's banner broke): the word was a stray's,
  // logged once with `why`, and what came after it goes back to the line's
  // recognition. True then, the port let go; false off trial.
  bool GiveNameBackToLine(int16_t port, const std::string& why);
  std::string GetMachineTypeText(int type, int mode) const;
  void EnterMonitoredSection(int point);
  void LeaveMonitoredSection(int point);

  // ---- Lines ----
  // Opens the serial line (0 primary, 1 secondary) with its settings; the
  // TNC and Burny 4 lines of twin mode run without XON/XOFF.
  bool OpenSerialLine(int line, std::string* error = nullptr);
  void CloseSerialLine(int line);
  bool SerialLineOpen(int line) const;
  CommControl* serialLine(int line);
  // Makes the serial elements; a host or test may stand in for line
  // hardware a pseudo-terminal lacks (modem lines, error counters).
  using SerialElementFactory = std::function<std::unique_ptr<CommControl>(EventLoop&)>;
  void SetSerialElementFactory(SerialElementFactory factory) { serialFactory_ = std::move(factory); }
  // Which of COM1 to COM4 open (PortAvailable).
  void ProbeSerialPorts();
  // Reads what serial line `line` (0 or 1) has received. A line that
  // carries one machine (single and twin mode) is read only as far as its
  // port's input has room: the rest waits on the line, which holds its
  // machine back meanwhile, and is read after the port's next turn. A
  // multiplexer line is read whole for the ports its selections name.
  void ReadCommInput(int line);
  // Received text for a port, decoded and added to its input; past
  // kMaxPortInput the oldest input is dropped.
  void AppendPortInput(int16_t port, const std::string& text);
  bool SendPortOutput(int16_t port);
  bool WaitOutputBuffer(int line, const std::string& data);
  // The ON/OFF-line button: false when going off line is refused (a port
  // is active).
  bool SetOnLine(bool on);
  bool onLine() const { return onLine_; }
  // The socket of TCP port `port`, when it has one.
  SocketControl* socketOf(int16_t port);
  // Closes every socket (before a reload of the configuration).
  void UnloadSockets();

  // ---- Serving ----
  int16_t GetProgram(std::string& programName, const std::string& queueName, int16_t port);
  void SkipTapeCommentLines(int16_t port);
  // The next line of the port's tape without its CR LF; false at the end
  // of the tape or when the port has no tape open. A dialogue that packs
  // several lines into one block reads them with these; Peek leaves the
  // line on the tape.
  bool ReadTapeLine(int16_t port, std::string& line);
  bool PeekTapeLine(int16_t port, std::string& line);
  bool GetNextQueueListEntry(int16_t port);
  // A dialogue that is done paging through the listing hands it back; only
  // a port that holds the listing counts down.
  void ReleaseQueueListing(int16_t port);
  // Writes the CR-ended lines waiting in the port's ReceivedText to its
  // upload file, up to a line "~EOF~" (which ends them); for a dialogue
  // that finishes an upload in the same step that took its last lines.
  void WriteReceivedLines(int16_t port);
  // Closes the port's tape or upload file (FileNumber -1); an unfinished
  // upload is discarded.
  void CloseTransferFile(int16_t port);
  // The queue a port is served from.
  std::string PortQueue(int16_t port) const;

  // Why a port's transfer ends before its dialogue has brought it to its
  // end.
  enum class TransferEnd {
    // The dialogue gave the transfer up (a refusal, its control gone
    // quiet): nothing more is said to the control.
    kAbandoned,
    // The machine's connection or line has gone.
    kLinkDropped,
    // The table refused a change of the port's phase, or the port was found
    // in a state its phase does not allow: a fault of the server.
    kRefusedPhase,
    kBrokenPort,
    // A step of the transfer ran out of memory.
    kOutOfMemory,
    // The tape could be read no further (a line too long, a failed read).
    kTapeUnreadable,
    // The upload cannot be stored: the dialogue refuses it to its control.
    kUploadFailed,
  };
  // Ends the port's transfer for `cause`, the one place that does: logs
  // `text` for the port, closes what the port holds open (its output
  // filter, its tape or upload file) and hands the port on as the cause
  // asks: released, or refused by its dialogue, or, on a fault of the
  // server, to its dialogue's time-out step, which keeps or drops a partial
  // upload by the dialogue's rule and answers the control as on a time-out,
  // while the log names no time-out.
  void EndTransfer(int16_t port, TransferEnd cause, const std::string& text);
  // The queue of the job queue file named `name` (in any case), spelled as
  // the file spells it; empty when the file holds no such queue. The
  // file's System section is no queue.
  std::string FindJobQueue(const std::string& name);

  // Files a dialogue names itself (workspace files, listings, boot
  // programs, batch output). `path` is a program path ("c:\...").
  // Opens `path` for reading as the port's tape; false when it cannot be
  // opened (the port then holds no file).
  bool OpenTapeFile(int16_t port, const std::string& path);
  // The read position of the port's tape (-1 without one), and moving it.
  long TapePosition(int16_t port) const;
  bool SeekTape(int16_t port, long position);
  // True when the port's tape has no further line (or no tape is open).
  bool TapeAtEnd(int16_t port);
  // An upload into `path`: the lines go to a unique file in the same
  // folder, which CompleteUpload puts in place; closing the port's file
  // any other way deletes it. False when it cannot be created.
  bool OpenUploadAs(int16_t port, const std::string& path);
  // One line of the port's upload, ended CR LF; false without an upload or
  // when the write fails.
  bool WriteUploadLine(int16_t port, const std::string& line);
  // Closes the port's upload and renames it over its target; false (and
  // nothing left behind) when the file could not be written or moved.
  bool CompleteUpload(int16_t port);
  // True when the port's upload, still writable, has brought no line; an
  // upload ending so stores nothing. `stored` (when given) tells whether a
  // program is already in place under the upload's target.
  bool UploadBroughtNoLine(int16_t port, bool* stored = nullptr) const;
  // A key press that closes a dialogue: without a whole request of another
  // type the line serves, all of the port's input is the key; with one,
  // only what came before it, and that request, logged, goes to the line
  // when the port is released.
  void TakeKeyPress(int16_t port);
  // The port's input holds a whole request of another type the line serves.
  bool HoldsRequestOfAnotherType(int16_t port) const;

  // ---- Manual transfers (the operator's Send and Receive, port 1) ----
  // Sends `job` of `queue` (empty queue: `job` is the tape's path) to
  // port 1 as a Manual machine, 60 s time-out.
  void StartManualSend(const std::string& job, const std::string& queue);
  // Receives into the file `path`, 300 s time-out.
  void StartManualReceive(const std::string& path);
  // The operator ends a receive: what came is stored.
  void FinishManualReceive();

  // ---- Ending ----
  // Writes the job stamps still waiting, waiting for a busy file as the
  // queue writer does; those it cannot write are named in the log and on
  // standard error. The program calls it before its last log line; the
  // server's end calls it for what is left.
  void FlushPendingStamps();
  size_t pendingStampCount() const { return pendingStamps_.size(); }

  // ---- Log ----
  void LogTransaction(int16_t port, const std::string& message);
  void TraceComms(int16_t port, int16_t direction, const std::string& text);
  void ClearTransactionLog();
  // Host path of YARLOW.LOG.
  std::string LogFilePath() const;

  // ---- Display helpers the dialogues use ----
  void ShowStatus(const std::string& text) { host_.ShowStatus(text); }
  void ShowPortActivity(int16_t port, const std::string& text);
  void ShowActivePorts() { host_.ShowActivePorts(); }

 private:
  friend struct DncServerTestAccess;
  // Phases the core serves.
  void StartPortTransfer(int16_t port);
  void StartUpload(int16_t port);
  void StartDownload(int16_t port);
  void FinishUpload(int16_t port);
  void SendTapeLine(int16_t port);
  void AfterLineSent(int16_t port);
  void SendAgain(int16_t port);
  void AwaitLineReply(int16_t port);
  // The reply texts of the port's machine type: [0] positive, [1] negative.
  const std::array<std::string, 2>& LineReplies(int16_t port) const;
  void ReceiveUploadLines(int16_t port);
  void SendThenContinue(int16_t port);
  void OpenUploadFile(int16_t port);
  // The upload's file (dnc_upload_files.cpp): a unique temporary file beside
  // `destination`; false with *why when it cannot be made.
  bool BeginUploadFile(int16_t port, const std::filesystem::path& destination, std::string* why);
  // Appends to the port's upload; false when the bytes were not all
  // written: the upload has then failed for good and its file is gone.
  bool WriteUploadBytes(int16_t port, std::string_view bytes);
  // Renames a complete upload over its destination; false with *why when
  // it failed or could not be put in place (nothing is left behind).
  bool StoreUploadFile(int16_t port, std::string* why);
  // Lines the dialogue took into ReceivedText that no upload will store
  // are input again, before what came after them (each ended by CR).
  void ReturnTakenLines(int16_t port);
  // Ends an upload that cannot be stored: logged, its file gone, and the
  // dialogue refuses it (phase 20).
  void FailUpload(int16_t port, std::string why);
  // Removes what uploads of a server that died left in the upload folder.
  void RemoveDeadUploads();
  void SendAndAwaitReply(int16_t port);
  void ServeOnce(int16_t port);
  // After each step of a port: a transition of its phase that the table
  // refused (port_phases.h), or a port in a state its phase does not allow
  // (BrokenPortState), is a fault of the server: logged and reported with
  // the port, its phases and the machine type, and the port's transfer
  // ended (TransferEnd::kRefusedPhase, kBrokenPort); a second before the
  // release, or a dialogue with no time-out step for the phase, lets the
  // port go at once. False when there was none. The port and its claim are
  // checked only when what the checks read has changed since their last
  // clean check (PortCheckInputs); a refused transition is taken every
  // time.
  bool EndOnPortFault(int16_t port);
  // The port is on the active list. The walk's own port is found at the
  // walk's position; the list is searched only when it is not there.
  bool IsActiveListed(int16_t port) const;
  // What is wrong with the port for its phase and machine type; empty when
  // nothing is. Besides what its phase's row asks, every port holds: it is
  // on the active list exactly when its transfer mode is set, an inactive
  // port is idle, a file number goes with an open file, and its phase is
  // one a row names for its machine type.
  std::string BrokenPortState(int16_t port) const;
  // Logs and reports a fault of the server on the port.
  void ReportPortFault(int16_t port, const std::string& text);
  // The name of the port's machine type, empty for none.
  std::string MachineTypeName(int16_t port) const;
  // What follows a port's turn: a full input the dialogue took nothing of
  // is dropped, a transfer that met a line too long ends, and a TCP port
  // takes what its machine sent meanwhile.
  void AfterPortTurn(int16_t port);
  // One walk of the active list, from ActiveIndex to its end.
  void WalkActivePorts();
  // The next walk, once the loop has run what is ready: of this tick, or
  // (`newTick`) of a tick of its own.
  void WalkAgainSoon(bool newTick);
  // A port heard from its machine, or its connection took the last output:
  // the ports are walked at once, not at the next tick.
  void WakeScheduler();
  void CountTowardsSystemCheck();

  // Serving helpers.
  bool PollFilter(int16_t port, int16_t& result);
  int16_t OpenProgram(int16_t port, const std::string& openPath, const JobStamp& job);
  // Counts and stamps the job in the job queue file without waiting for a
  // busy file: what cannot be written now is kept and tried again on the
  // loop clock until it is written or the server ends.
  void StampJob(const JobStamp& job, int16_t port);
  void WritePendingStamps();
  struct PendingStamp;
  enum class StampTry { kWritten, kWaiting, kRefused, kJobChanged };
  // One try without waiting. Refused: the job queue writer will never take
  // this stamp (logged for its port). Job changed: under the lock the job
  // was found removed or naming another tape than the one sent, and is
  // left as it is (logged).
  StampTry TryStamp(PendingStamp& pending);
  // Writes the stamp through `ini` when, under the job queue file's lock,
  // the job still names the tape that was sent (tries and waits as
  // LargeIni::TryUpdateKeyWithin's). Tried: `ini` says how it went. Job changed:
  // the job was left alone, which is logged for the stamp's port. Cannot
  // tell: the tape's path could not be followed for want of descriptors,
  // and nothing was written.
  enum class StampUpdate { kTried, kJobChanged, kCannotTell };
  StampUpdate UpdateStamp(LargeIni& ini, const PendingStamp& pending, int retriesLeft, bool* busy);
  // A try that found the file not writable (lastStampError_ and
  // lastStampFailure_ say why):
  // past its tries the stamp is logged as kept, and the failure is told.
  void CountStampTry(PendingStamp& pending);
  // A stamp written whose file the drive did not confirm after putting it
  // in place: told on standard error (the writer has logged it).
  void TellUnconfirmedStamp(const LargeIni& ini, const PendingStamp& pending);
  std::string StampName(const PendingStamp& pending) const;
  std::string UploadDestination(int16_t port) const;
  std::string FilterOutputPath(int16_t port) const;
  void KillFilter(int16_t port);
  void LogGetProgramError(int16_t port, int number, const std::string& description, const std::string& path);
  // True when the port's tape can be read no further: it met a line longer
  // than kMaxTapeLineLength, or a read of it failed.
  bool TapeReadStopped(int16_t port) const;
  // Ends the port's download, whose tape could be read no further, as a
  // failed one (TransferEnd::kTapeUnreadable). Nothing more goes to the
  // machine, no end of tape either.
  void FailDownloadAtStoppedRead(int16_t port);
  // Input no dialogue takes (dnc_untaken_input.cpp).
  // The port's input was dropped: logged once per burst; an upload that
  // lost lines fails instead, and its failure is the line logged.
  void DiscardPortInput(int16_t port);
  // The port refused or abandoned its machine's upload, which is logged:
  // what the machine still sends of it goes with that refusal.
  void DiscardRestOfUpload(int16_t port);
  // True while the port takes what its machine sends as the rest of a
  // refused upload: until the machine has been quiet for a recognition
  // time-out, or asks for something.
  bool DiscardingRestOfUpload(int16_t port) const;
  // The port's machine sent something: true when it is more of the rest of
  // a refused upload, which the machine is then still sending.
  bool HeardRestOfUpload(int16_t port);
  // A port whose recognition timed out while it took the rest of a refused
  // upload (every piece of which restarts its clock): the machine has been
  // quiet since, the rest is over, and the port is let go without a time-out
  // in the log. False, and nothing done, for any other port.
  bool EndRestOfUpload(int16_t port);
  // ---- Which request the port's input holds (dnc_request_rule.cpp) ----
  // The requests a port waiting for one listens for, in the order that
  // decides between two beginning at one character: in single mode every
  // type of the recognition order, otherwise the port's own type; each
  // type's transfer modes 1 to 6.
  std::vector<HeardRequest> RequestsHeardOn(int16_t port) const;
  // The requests of one machine type, by its transfer modes.
  std::vector<HeardRequest> RequestsOf(int16_t machineType) const;
  // How many characters at the end of the port's input begin one of the
  // requests it listens for: its machine may be sending the rest.
  size_t RequestBeginningAtEnd(int16_t port) const;
  // The dialogue recognition starts on the port keeps its line from the
  // start: the port has one machine type.
  bool KeepsLine(int16_t port) const;
  // The requests that take the line from the port's dialogue on trial: its
  // own upload and download request sent anew, and where the single line's
  // settings do not name its type, those of the other types, but for those
  // its own control may send (its type's family, a request or reply of its
  // type holds or is held in).
  std::vector<HeardRequest> RequestsTakingTheLine(int16_t port) const;
  // The port's transfer has moved some of its file: an upload's line has
  // come, a download's tape has been read from.
  bool MovedFile(int16_t port) const;
  // Moves the port's claim to `to`; a move its state does not allow is a
  // fault of the server, and the claim is set to what the port is. False
  // then.
  bool MoveClaimOf(int16_t port, ClaimState to);
  // The claim set to what the port is, holding nothing more: after a fault.
  void RefitClaim(int16_t port);
  // Checks the port's claim against its state and the port: a breach is a
  // fault of the server, and the claim is set to what the port is. False
  // then.
  bool CheckClaim(int16_t port);
  // Input came to the port (while it is let go, to the request it yields
  // to, or to the dialogue on trial that let it go).
  void NoteInputForClaim(int16_t port, std::string_view received);
  // The dialogue has taken its request's program name and starts the
  // transfer: what comes from now on may be another request.
  void EndNamePhase(int16_t port);
  // Before the dialogue's turn: a dialogue on trial that moved a file keeps
  // the line; one whose line brought a whole request at a quiet start
  // gives it up, what went before the request logged once, and the port is
  // let go, its release recognising the request. True then.
  bool YieldToRequestAtQuietStart(int16_t port);
  // The line goes to the request `found` in the trial's `heard`: what went
  // before it is logged once and the port is let go.
  bool YieldTo(int16_t port, const FoundRequest& found);
  // Takes from the port's input, for the dialogue's turn, the beginning of
  // a request that would take the line while the line needs time to tell
  // it apart; a beginning held back before and given to the dialogue now is
  // logged once.
  std::string WithholdBeginning(int16_t port);
  // After the turn: the withheld beginning is the end of the port's input
  // again.
  void GiveBackWithheld(int16_t port, const std::string& withheld);
  // Logs `count` characters of the port's input dropped, and why: every
  // run once.
  void LogDiscardedInput(int16_t port, size_t count, const std::string& why);
  // Keeps the newest kMaxPortInput characters of what a port let go holds
  // for its machine's next request; what goes is logged once per burst.
  void KeepNewestWhileLetGo(int16_t port, std::string& held);
  // A dialogue on trial that ends without moving a file logs the request
  // it took as its answer, unless that request goes on as the line's next.
  void LogRequestTakenAsAnswer(int16_t port, const std::string& handedOn);
  // Received input, decoded, for a port being let go (phase 21): kept for
  // its next request. False for any other port.
  bool HoldInputAfterRelease(int16_t port, const std::string& decoded);
  // Received input, decoded, for a port not being let go.
  void ReceivePortInput(int16_t port, const std::string& decoded);
  // What a port let go after a transfer holds of its machine's next request
  // (a busy server reads a transfer's end and the next request at once, or
  // the request comes while the port is let go): its input and what came
  // during the release, from the first request of the machine's type on,
  // or from the beginning of one at their end. The control's late reply to
  // the dialogue's last text goes with the release, and so does a request
  // spelt as one of the type's replies. Empty for a port whose recognition
  // timed out, unless it took the rest of a refused upload.
  std::string NextRequestAtRelease(int16_t port) const;
  // Gives the free port that next request back; `restOfUpload`: the port
  // goes on taking what its machine still sends of a refused upload.
  void ResumeNextRequest(int16_t port, std::string input, bool restOfUpload);

  // Line helpers.
  int LineOf(int16_t port) const;
  bool IsWifi() const;
  void OnSerialEvent(int line);
  void ApplyLineHandshaking(int line, int16_t machineType);
  // Loads the socket element of TCP port `port`; it connects with the
  // others once the configuration is loaded.
  void LoadSocket(int16_t port);
  // Connects every machine that is not connected and whose last attempt
  // is at least one reconnect interval ago; an attempt still pending after
  // that long is given up first.
  void ConnectAbsentMachines();
  // Sets the reconnect timer for the machine that is next due, if any.
  void ScheduleReconnect();
  void ConnectMachine(size_t index);
  // Raises the descriptor limit to what the TCP ports need.
  void EnsureDescriptors();
  void OnSocketData(int index);
  // Takes what the port's connection, or the serial line that carries its
  // machine alone, has received, as far as the port's input has room.
  void TakeWaitingInput(int16_t port);
  void TakeSocketInput(int16_t port);
  // What the port's input can still take.
  size_t PortInputRoom(int16_t port) const;
  // Element `index` closed, or its attempt to connect failed, as `text`
  // says: a connection that drops, and the first of a machine's failed
  // attempts, are logged; the attempts that fail after it only counted.
  void OnSocketClosed(int index, const std::string& text);
  // Element `index` connected: after logged failures the log says so, with
  // the attempts that failed between when any did.
  void OnSocketConnected(int index);
  // The machine's channel has gone, as `cause` says: the port's transfer
  // is logged as cut by it and the port released; for a serial line, every
  // port of the line. False when no port was active (nothing logged).
  bool CutTransfer(int16_t port, const std::string& cause);
  bool CutLineTransfers(int line, const std::string& cause);

  // Configuration helpers.
  std::string ReadText(const std::string& section, const std::string& key, const std::string& def) const;
  void LayOutMultiplexer(int line, const std::string& section, bool& ok);

  // Log helpers.
  std::string PortPrefix(int16_t port) const;
  // The line as the log takes it (CR LF ended); *date is its date.
  std::string FormatLogLine(int16_t port, const std::string& text, std::string& date) const;
  void WriteLogLine(int16_t port, const std::string& text);
  // One line appended whole or not at all; false (errno set, or
  // logNotAFile_ for a pipe, device or folder in the log's place) when not.
  bool AppendToLog(const std::string& line);
  // Keeps a line the log could not take (errno says why).
  void HoldLogLine(const std::string& line, const std::string& date);
  // Writes the kept lines in order; true when none is left.
  bool WriteHeldLogLines();
  // At the end: the kept lines go to the log or, failing that, to standard
  // error.
  void EndHeldLogLines();
  // Standard error takes what the log cannot: once per kind of failure
  // until that kind is over (an empty kind: every time).
  void TellStandardError(const std::string& kind, int16_t port, const std::string& text);
  void ForgetToldKinds(const std::string& prefix);
  static void WriteStandardError(const std::string& text);

  EventLoop& loop_;
  DncServerHost& host_;
  // Kept for the log line that must get out when descriptors run short.
  SpareDescriptor logSpare_;
  // The last open of the log found something other than a file there.
  bool logNotAFile_ = false;
  DncHostState state_;
  LargeIni ini_;
  std::array<ServePortFn, kMachineTypeCount> dialogues_{};
  std::function<int16_t(int16_t, int16_t)> batch_;
  std::function<void(bool)> systemCheck_;

  // Job stamps that could not be written yet, oldest first. The job's line
  // is built when the stamp is written, from the line the file holds then.
  struct PendingStamp {
    std::string queue, key;
    std::string time;  // when the tape was sent, as the line's stamp
    // How many sends of the same tape the stamp counts.
    long sends = 1;
    std::optional<FileIdentity> sentTape;
    // Tries left before the stamp is logged as kept; each is logged as the
    // queue writer logs its own retries.
    int retriesLeft = 0;
    int16_t port = 0;
    // Logged as not stamped and kept: tried on, quietly, until written.
    bool kept = false;
  };
  std::vector<PendingStamp> pendingStamps_;
  TimerId stampTimer_ = 0;
  // The job queue writer of kept stamps, whose repeated failures are not
  // logged line by line.
  LargeIni quietIni_{nullptr};
  int lastStampError_ = 0;
  // What the job queue writer said of that try (the file, what stood there
  // and what to do), or empty.
  std::string lastStampFailure_;

  // Log lines the log could not take yet, oldest first.
  struct HeldLogLine {
    std::string line, date;
  };
  std::deque<HeldLogLine> heldLog_;
  long lostLogLines_ = 0;
  TimerId heldLogTimer_ = 0;
  // Kinds of failure told on standard error while they last.
  std::set<std::string> toldKinds_;

  TimerId timer_ = 0;
  int intervalMs_ = kIdleIntervalMs;
  TimerId againTimer_ = 0;
  // The next walk starts a tick of its own.
  bool tickWoken_ = false;
  // When the running tick's budget is spent (loop clock).
  std::int64_t tickEndsMs_ = 0;
  // A port's step moved it on in the running walk.
  bool progress_ = false;
  // The running walk's start (steady clock); unset between walks.
  std::optional<std::int64_t> walkStartMs_;
  // The port whose transfer is being ended on a fault of the server: its
  // dialogue's time-out step runs, PortTimedOut answering true for it and
  // ReportPortTimeout logging nothing, as no time-out happened.
  int16_t faultEndingPort_ = 0;
  // A request of another type that came after a port's key press, which
  // its release hands on.
  std::array<std::string, kMaxPorts + 1> requestAfterKey_{};
  bool onLine_ = true;
  // A WIFI reload after an automatic check whose loop-back tests kept ports
  // active.
  bool reloadAfterCheck_ = false;

  std::array<std::unique_ptr<CommControl>, 2> comm_;
  SerialElementFactory serialFactory_;
  // The handshaking a line runs with while a dialogue needs DC1 and DC3 as
  // data; -1 when the configured value applies.
  std::array<int, 2> lineHandshakeOverride_{-1, -1};
  // Socket elements 1..SocketCount; element 0 unused.
  struct SocketElement {
    std::unique_ptr<SocketControl> control;
    int16_t port = 0;
    // The last output has not yet been handed to the network.
    bool sending = false;
    // Connected since the last attempt: a close then cuts the port's
    // transfer; a failed attempt has none to cut.
    bool connected = false;
    // When the last connection attempt started; none yet while unset.
    std::optional<std::int64_t> attemptMs;
  };
  std::vector<SocketElement> sockets_;
  TimerId reconnectTimer_ = 0;
  SocketKeepAlive keepAlive_ = kMachineKeepAlive;
  // The descriptor limit last reported as too low (0: none).
  long reportedLimit_ = 0;
  // The open tape or upload file, and the running output filter, of each
  // port: what the server holds for it, which its record names by
  // FileNumber and its phase.
  std::array<std::unique_ptr<PortFile>, kMaxPorts + 1> files_;
  std::array<std::unique_ptr<FilterRun>, kMaxPorts + 1> filters_;
  // What each port's checks read at its last two clean checks, the newest
  // first (a port sending its tape goes back and forth between two phases,
  // a line and its reply); unset before its first and after a fault.
  using CheckedInputs = std::array<std::optional<PortCheckInputs>, 2>;
  std::array<CheckedInputs, kMaxPorts + 1> checked_;
};

}  // namespace korv
