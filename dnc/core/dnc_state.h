#pragma once
// The DNC server's process-wide state: 255 port records, the active list,
// the line layout, the machine-type tables and the switches read from the
// settings. Every part of the server and every machine dialogue works on
// this one record; it is never copied.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dnc/core/machine_type_ids.h"
#include "dnc/core/port_phases.h"
#include "dnc/core/request_claim.h"

namespace korv {

inline constexpr int kMaxPorts = 255;
inline constexpr int kTransferModeCount = 6;
inline constexpr int kMonitorPoints = 11;
// Booleans of the server's state, as its settings and dialogues use them.
inline constexpr int16_t kTrue = -1;
inline constexpr int16_t kFalse = 0;
// FileNumber of a port with no file open.
inline constexpr int16_t kNoFile = -1;

enum TransferMode : int16_t {
  kModeInactive = -1,
  kModeUnknown = 0,
  kModeReceiving = 1,
  kModeTransmitting = 2,
  kModeDirectory = 3,
  kModeDeleting = 4,
  kModeSigningOn = 5,
  kModeSigningOff = 6,
};

enum OperatingMode : int16_t { kOpSingle = 0, kOpTwin = 1, kOpMulti = 2, kOpDualMulti = 3 };

// A TCP machine whose connection fails: kept when the sockets are loaded
// again (the automatic system check does), so a machine that stays away is
// logged once, not once per attempt or check.
struct ConnectionTrouble {
  std::string peer;  // address and TCP port it is kept for
  // A failure is logged and no connection made since.
  bool failing = false;
  long failedTries = 0;  // attempts that failed since
};

struct PortRecord {
  int16_t TransferMode = kModeInactive;
  PortPhaseField Phase;
  int16_t NextPhase = 0;
  int16_t FailPhase = 0;
  int16_t ProtocolCounter = 0;
  int16_t ProtocolStep = 0;
  int16_t MachineType = kMachineDisabled;
  int16_t ErrorCount = 0;
  int16_t FileNumber = kNoFile;
  int16_t BlockCount = 0;
  int16_t LineCount = 0;
  int32_t ProtocolLong = 0;
  int16_t Checksum = 0;
  // When the port's time-out clock was last restarted, in steady
  // milliseconds (platform/clock): a step of the time of day (daylight
  // saving, a time server's correction) is no time passing.
  std::int64_t TimerStartMs = 0;
  float Timeout = 0;
  std::string QueueName;
  std::string ProgramName;
  std::string OutputText;
  std::string InputText;
  std::string ReceivedText;
  int16_t EscapePending = 0;
  std::string Address;
  int16_t SocketIndex = 0;
  std::string RemotePort;

  // What the core keeps of the port beside its phase. Input goes, by the
  // phase, to InputText, or while the port is let go (phase 21) to
  // InputAfterRelease; the release hands what belongs to the machine's next
  // request to the free port.
  //
  // The port refused or abandoned its machine's upload, whose rest the
  // machine may still be sending: when it was last heard from since (loop
  // clock). Unset otherwise.
  std::optional<std::int64_t> RestOfUploadHeardMs;
  // What the machine sent while the port was being let go.
  std::string InputAfterRelease;
  // When the port's input was last dropped (loop clock): one log line for
  // each burst.
  std::optional<std::int64_t> LastDiscardMs;
  // The port's transfer is being ended on a phase transition the table
  // refused: another such transition before its release lets it go at once.
  bool EndingOnFault = false;
  // Which request the port's input holds, and whether the dialogue it
  // started keeps the line (dnc/core/request_claim.h).
  RequestClaim Claim;
  // The port pages through the shared queue listing, and its release hands
  // the listing back.
  bool HoldsListing = false;
  // The queue the configuration gave the port: a sign-on may choose another
  // for its dialogue.
  std::string ConfiguredQueue;
  ConnectionTrouble Trouble;
};

// One port's request to the batch processor: the machine dialogue fills
// the request fields before it submits and reads Busy, Result and
// OutputFile while it polls.
struct BatchRequest {
  int16_t Busy = 0;
  int16_t Process = 0;  // 1: ZuzoRozer
  int16_t Request = 0;  // 1 Test, 2 ListDrives, 3 ListContracts, 4 ListJobs, 5 Load
  double CheckTime = 0;  // seconds on the batch post box's clock
  // Seconds left until the post box gives the request up, as of its last
  // poll (a dialogue shows it while the control waits).
  double SecondsLeft = 0;
  std::string Drive;
  std::string Contract;
  std::string Job;
  std::string Quantity = "########";  // "########": none
  std::string Result;
  std::string RequestFile;
  std::string ResponseFile;
  std::string OutputFile;
};

struct DncHostState {
  // Element 0 is unused so that port n is Ports[n].
  std::array<PortRecord, kMaxPorts + 1> Ports;

  // Active list, 1-based like the port numbers: ActivePorts[1..ActiveCount].
  std::array<int16_t, kMaxPorts + 1> ActivePorts{};
  int16_t ActiveCount = 0;
  int16_t ActiveIndex = 1;

  // Line layout, index 0 primary, 1 secondary.
  std::array<int16_t, 2> PortCount{1, 0};
  int16_t TotalPorts = 0;
  std::array<int16_t, 2> CommPort{1, 1};
  std::array<int16_t, 5> PortAvailable{};  // [1..4]: COM1 to COM4
  int16_t OperatingMode = kOpSingle;
  std::array<std::string, 2> SwitchType;
  std::array<int16_t, 2> BufferPort{2, 0};
  std::array<std::string, 2> ControlChar;
  std::array<int16_t, 2> PortDigits{1, 1};
  std::array<int16_t, 2> MuxPort{};

  // Machine-type tables.
  std::array<std::string, kMachineTypeCount> MachineTypeNames;
  // RequestTexts[mode][type], mode 1 to 6 (row 0 unused).
  std::array<std::array<std::string, kMachineTypeCount>, kTransferModeCount + 1> RequestTexts;
  // ReplyTexts[type][0] positive, [1] negative.
  std::array<std::array<std::string, 2>, kMachineTypeCount> ReplyTexts;
  std::array<std::string, kMachineTypeCount> DefaultQueues;
  // DetectPriority[1..15]: machine-type codes in recognition order.
  std::array<int16_t, 16> DetectPriority{};
  // PriorityNamed[type]: a single line's settings name the type among its
  // priorities. A dialogue of a named type keeps the line from the start.
  std::array<bool, kMachineTypeCount> PriorityNamed{};

  // Switches, kTrue or kFalse (ManualMode as read: nonzero is on).
  int16_t TransactionLogging = kTrue;
  int16_t DebugEnabled = kFalse;
  int16_t ManualMode = 0;
  int16_t UploadEnabled = kFalse;
  int16_t AVLEnabled = kFalse;
  int16_t CommsModify = kTrue;

  // Paths as the programs spell them ("c:", "\vendrake", "c:\...").
  std::string HomeDrive = "c:";
  std::string RootDir = "\\vendrake";
  std::string UploadDirectory;
  std::string JobQueueFile;
  std::string SettingsFile;  // host path of jobqueue32.ini (or jobqueue.ini)
  std::string ConfigFile;    // host path of dedever32.ini (or zovazer.ini)

  // Further configuration.
  std::string DefaultDrive = "c:";
  std::array<std::string, 2> CommSettings{"1200,N,8,1", "1200,N,8,1"};
  std::array<int16_t, 2> Handshaking{1, 1};
  int16_t FileSelection = 0;
  int16_t NCEScreenLines = 14;
  int16_t NCENoPacking = 0;
  int16_t NCEPadChar = 32;
  std::string PointerDir;
  std::string PointerFile;
  std::string EndOfLine;

  // System check.
  int32_t AutoCheckInterval = 0;
  int32_t CheckElapsed = 1;
  // Per port: 0 not started, 1 testing, 2 passed, 3 failed.
  std::array<int16_t, kMaxPorts + 1> LoopbackStatus{};

  // The batch post box's request of each port (element 0 unused).
  std::array<BatchRequest, kMaxPorts + 1> BatchRequests;

  // Queue listing cache: the job names of ListingQueue (the list box of the
  // main window).
  std::string ListingQueue;
  int16_t ListingUsers = 0;
  std::vector<std::string> DirList;

  // Transaction log and comms trace.
  std::string LastLogDate;
  std::string TraceBuffer;
  int16_t TracePort = -1;
  int16_t TraceDirection = 0;

  std::array<int16_t, kMonitorPoints> MonitorCounts{};
  int32_t SocketCount = 0;

  std::string Title = "DNC Server";
};

// True for a port number that indexes the port table.
inline bool ValidPort(int port) { return port >= 1 && port <= kMaxPorts; }
inline bool ValidMachineType(int type) { return type >= 0 && type < kMachineTypeCount; }

// The idle state of a port record: everything a release restores plus the
// counters that start at 0. Configuration fields (machine type, queue,
// address, TCP port, socket) are kept.
void ResetPortToIdle(PortRecord& port);

}  // namespace korv
