#pragma once
// The batch post box: machine dialogues that need another program's answer
// (a list of drives, contracts or jobs, or the tape of a job) write one
// request file per port into the input post box; the batch processor
// answers with a response file, and for a load request a tape, in the
// output post box. The request records live in the server's state
// (DncHostState::BatchRequests); this module owns the settings, the count of
// pending requests and their shared deadline.
//
// Times are elapsed seconds on the server's clock (days included), so a
// request submitted before midnight still times out after it.
#include <cstdint>
#include <string>

#include "dnc/core/dnc_state.h"

namespace korv {

enum BatchOperation : int16_t {
  kBatchInit = 0,
  kBatchSubmit = 1,
  kBatchCancel = 2,
  kBatchPoll = 3,
};

inline constexpr const char* kBatchTimeout = "PROCESS TIMEOUT ";

struct BatchSettings {
  bool enabled = false;
  std::string inputPostBox = "c:\\vendrake\\batch\\input";
  std::string outputPostBox = "c:\\vendrake\\batch\\output";
  // Exactly three characters each.
  std::string requestExt = "req";
  std::string responseExt = "rsp";
  std::string outputExt = "tap";
  float checkInterval = 1;
  float processInterval = 10;
};

// The request file's lines (each ended CR LF) for a record.
std::string BatchRequestText(const BatchRequest& request);
// The file number of a port: at least two digits; ports above the
// `primaryPorts` of the first multiplexer count from 51.
std::string BatchFileNumber(int16_t port, int16_t primaryPorts);
// An extension cut or blank-filled to three characters.
std::string BatchExtension(const std::string& text);

class BatchPostBox {
 public:
  explicit BatchPostBox(DncHostState& state) : state_(state) {}

  // RunBatchProcessor: 0 initialise, 1 submit, 2 cancel, 3 poll; -3 for
  // any other operation. A poll returns -1 when a look was due and made.
  int16_t Run(int16_t operation, int16_t port);

  const BatchSettings& settings() const { return settings_; }
  int pending() const { return pending_; }
  double deadline() const { return deadline_; }
  // Seconds on the server's clock, counted from a fixed day.
  double Now() const;

 private:
  void Init();
  void Submit(int16_t port);
  void Cancel(int16_t port);
  int16_t Poll(int16_t port);
  void Withdraw(BatchRequest& request);

  DncHostState& state_;
  BatchSettings settings_;
  int pending_ = 0;
  double deadline_ = 0;
  // Ports whose last submit wrote nothing: their next poll times out.
  std::array<bool, kMaxPorts + 1> unwritten_{};
};

}  // namespace korv
