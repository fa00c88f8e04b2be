/*
 * Sets up the port table and, at the end, writes out what still waits before dropping timers,
 * filters and files.
 */
#include "dnc/core/dnc_server.h"

#include "dnc/core/port_files.h"
#include "platform/comm/comm_control.h"
#include "platform/comm/tcp_socket.h"

namespace korv {

DncServer::DncServer(EventLoop& loop, DncServerHost& host)
    : loop_(loop),
      host_(host),
      ini_([this](int port, const std::string& text) { LogTransaction(static_cast<int16_t>(port), text); }) {
  // Slot 0 is reset too, since port() hands it out for an invalid number.
  for (int n = 0; n <= kMaxPorts; ++n) ResetPortToIdle(state_.Ports[static_cast<size_t>(n)]);
  state_.Ports[1].MachineType = kMachineDisabled;
}

DncServer::~DncServer() {
  // Stamps go first: one that fails is logged, and that line may itself be held.
  FlushPendingStamps();
  EndHeldLogLines();
  // The timer's callback captures this, so it must not outlive the server.
  if (timer_ != 0) loop_.RemoveTimer(timer_);
  if (againTimer_ != 0) loop_.RemoveTimer(againTimer_);
  if (reconnectTimer_ != 0) loop_.RemoveTimer(reconnectTimer_);
  for (int n = 1; n <= kMaxPorts; ++n) {
    KillFilter(static_cast<int16_t>(n));
    CloseTransferFile(static_cast<int16_t>(n));
  }
}

int16_t DncServer::RunBatchProcessor(int16_t op, int16_t port) { return batch_ ? batch_(op, port) : -3; }

}  // namespace korv
