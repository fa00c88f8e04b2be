// The channels to the machines: serial lines (one machine each, or a
// multiplexer switch carrying many) and TCP connections. Received text is
// handed to the right port's input; a port's output goes out with the
// multiplexer's selection and the TNC escape coding.
#include <algorithm>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "platform/comm/comm_control.h"
#include "platform/comm/tcp_socket.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

constexpr char kEsc = '\x1B';
// Room for the longest tape line with its framing, far above any line the
// machines take.
constexpr int kOutBufferSize = 16384;
constexpr int kInBufferSize = 16384;

bool IsMultiplexer(int16_t mode) { return mode == kOpMulti || mode == kOpDualMulti; }

}  // namespace

int DncServer::LineOf(int16_t port) const { return port > state_.PortCount[0] ? 1 : 0; }

bool DncServer::IsWifi() const { return EqualsNoCase(state_.SwitchType[0], "WIFI"); }

CommControl* DncServer::serialLine(int line) { return line == 0 || line == 1 ? comm_[static_cast<size_t>(line)].get() : nullptr; }

bool DncServer::SerialLineOpen(int line) const {
  return (line == 0 || line == 1) && comm_[static_cast<size_t>(line)] && comm_[static_cast<size_t>(line)]->PortOpen();
}

bool DncServer::OpenSerialLine(int line, std::string* error) {
  if (line != 0 && line != 1) return false;
  auto& control = comm_[static_cast<size_t>(line)];
  if (!control) {
    control = serialFactory_ ? serialFactory_(loop_) : std::make_unique<CommControl>(loop_);
    control->SetOnComm([this, line] { OnSerialEvent(line); });
  }
  if (control->PortOpen()) return true;
  CommError e = control->SetCommPort(state_.CommPort[static_cast<size_t>(line)]);
  if (e.ok()) e = control->SetSettings(state_.CommSettings[static_cast<size_t>(line)]);
  if (e.ok()) e = control->SetInBufferSize(kInBufferSize);
  if (e.ok()) e = control->SetOutBufferSize(kOutBufferSize);
  if (e.ok()) {
    int handshaking = state_.Handshaking[static_cast<size_t>(line)];
    // In twin mode each line has its machine from the start.
    if (state_.OperatingMode == kOpTwin && MachineTypeHas(port(static_cast<int16_t>(line + 1)).MachineType, kRawLine)) {
      handshaking &= ~kCommXOnXOff;
    }
    e = control->SetHandshaking(handshaking < 0 || handshaking > 3 ? 0 : handshaking);
  }
  control->SetRThreshold(1);
  if (e.ok()) e = control->SetPortOpen(true);
  if (!e.ok() && error) *error = e.description;
  return e.ok();
}

void DncServer::CloseSerialLine(int line) {
  if (SerialLineOpen(line)) comm_[static_cast<size_t>(line)]->SetPortOpen(false);
}

void DncServer::ProbeSerialPorts() {
  for (int n = 1; n <= 4; ++n) {
    CommControl probe(loop_);
    bool ok = probe.SetCommPort(n).ok() && probe.SetSettings("1200,n,8,1").ok() && probe.SetPortOpen(true).ok();
    if (ok) probe.SetPortOpen(false);
    state_.PortAvailable[static_cast<size_t>(n)] = ok ? kTrue : kFalse;
  }
}

void DncServer::ApplyLineHandshaking(int line, int16_t machineType) {
  // Only a line that serves one machine at a time changes; a multiplexer
  // line keeps its flow control for all its machines.
  if (IsMultiplexer(state_.OperatingMode) || !SerialLineOpen(line)) return;
  int handshaking = state_.Handshaking[static_cast<size_t>(line)];
  if (handshaking < 0 || handshaking > 3) handshaking = 0;
  if (MachineTypeHas(machineType, kRawLine)) handshaking &= ~kCommXOnXOff;
  CommControl& control = *comm_[static_cast<size_t>(line)];
  if (control.Handshaking() != handshaking) control.SetHandshaking(handshaking);
}

void DncServer::OnSerialEvent(int line) {
  CommControl& control = *comm_[static_cast<size_t>(line)];
  EnterMonitoredSection(kMonitorSerialEvent);
  auto report = [&](const char* text) {
    host_.ShowStatus(text);
    LogTransaction(-1, std::string(text) + ", Index:" + NumberText(line));
  };
  switch (control.CommEvent()) {
    case kCommEvReceive:
      control.SetRThreshold(0);
      if (control.InBufferCount() > 0) ReadCommInput(line);
      control.SetRThreshold(1);
      break;
    case kCommEvCD: host_.ShowLineSignal(line, LineSignal::kCD, control.CDHolding()); break;
    case kCommEvCTS: host_.ShowLineSignal(line, LineSignal::kCTS, control.CTSHolding()); break;
    case kCommEvDSR: host_.ShowLineSignal(line, LineSignal::kDSR, control.DSRHolding()); break;
    case kCommEvRing: report("The Phone is Ringing"); break;
    case kCommEvEOF: report("End of File Detected"); break;
    case kCommEventBreak: report("Break Received"); break;
    case kCommEventFrame: report("Framing Error"); break;
    case kCommEventRxParity: report("Parity Error"); break;
    case kCommEventOverrun: report("Overrun Error"); break;
    case kCommEventRxOver: report("Receive Buffer Overflow"); break;
    case kCommEventHangup: {
      // Logged once: for each port whose transfer it cut, or for the server.
      const std::string text = "Line Hung Up, Index:" + NumberText(line);
      host_.ShowStatus("Line Hung Up");
      if (!CutLineTransfers(line, text)) LogTransaction(-1, text);
      // Closed, the line is opened again when the server goes on line.
      CloseSerialLine(line);
      break;
    }
    default: break;
  }
  LeaveMonitoredSection(kMonitorSerialEvent);
}

void DncServer::ReadCommInput(int line) {
  DncHostState& s = state_;
  if ((line != 0 && line != 1) || !comm_[static_cast<size_t>(line)]) return;
  const int16_t offset = static_cast<int16_t>(s.PortCount[0] * line);
  const int16_t bufferPort = static_cast<int16_t>(offset + s.BufferPort[static_cast<size_t>(line)]);
  if (!ValidPort(bufferPort)) return;
  std::string& buffer = port(bufferPort).InputText;
  CommControl& comm = *comm_[static_cast<size_t>(line)];

  if (s.OperatingMode == kOpSingle || s.OperatingMode == kOpTwin) {
    const auto n = static_cast<int16_t>(line + 1);
    std::string text;
    text.swap(buffer);
    const size_t room = PortInputRoom(n);
    if (room > text.size()) {
      comm.SetInputLen(static_cast<int>(room - text.size()));
      text += comm.Input();
      comm.SetInputLen(0);
    }
    if (!text.empty()) AppendPortInput(n, text);
    return;
  }
  buffer += comm.Input();
  if (!IsMultiplexer(s.OperatingMode)) {
    LogTransaction(-1, "Unknown DNC Operating Mode");
    return;
  }
  const std::string control = s.ControlChar[static_cast<size_t>(line)];
  const size_t digits = static_cast<size_t>(s.PortDigits[static_cast<size_t>(line)]);
  int16_t& selected = s.MuxPort[static_cast<size_t>(line)];
  auto valid = [&](int16_t n) {
    return n > offset && n <= offset + s.PortCount[static_cast<size_t>(line)] && n != bufferPort && ValidPort(n);
  };
  auto deliver = [&](const std::string& text) {
    if (valid(selected) && !text.empty()) AppendPortInput(selected, text);
  };
  while (!buffer.empty()) {
    size_t at = control.empty() ? std::string::npos : buffer.find(control);
    if (at == std::string::npos) {
      std::string text;
      text.swap(buffer);
      deliver(text);
      return;
    }
    if (at > 0) {
      std::string text = buffer.substr(0, at);
      buffer.erase(0, at);
      deliver(text);
      continue;
    }
    if (buffer.size() >= 2 * control.size() && buffer.compare(control.size(), control.size(), control) == 0) {
      buffer.erase(0, 2 * control.size());
      deliver(control);
      continue;
    }
    if (buffer.size() < control.size() + digits) return;  // the rest of the selection comes later
    long local = AtoiC(buffer.substr(control.size(), digits));
    selected = static_cast<int16_t>(local + offset);
    buffer.erase(0, control.size() + digits);
  }
}

void DncServer::AppendPortInput(int16_t n, const std::string& text) {
  if (!ValidPort(n)) return;
  DncHostState& s = state_;
  PortRecord& p = port(n);
  std::string decoded;
  if (IsMultiplexer(s.OperatingMode) && MachineTypeHas(p.MachineType, kEscapeCoded) && !text.empty()) {
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (p.EscapePending == kTrue) {
        p.EscapePending = 0;
        decoded.push_back(static_cast<char>(c - 64));
      } else if (c == kEsc) {
        if (i + 1 == text.size()) {
          p.EscapePending = kTrue;
        } else {
          decoded.push_back(static_cast<char>(text[++i] - 64));
        }
      } else {
        decoded.push_back(c);
      }
    }
  } else {
    decoded = text;
  }
  if (s.DebugEnabled == kTrue) TraceComms(n, 0, decoded);
  if (HoldInputAfterRelease(n, decoded)) return;
  ReceivePortInput(n, decoded);
}

void DncServer::ReceivePortInput(int16_t n, const std::string& decoded) {
  DncHostState& s = state_;
  PortRecord& p = port(n);
  // While a request is recognised, and while the port holds the shared
  // queue listing, only input the dialogue takes restarts the port's clock
  // (the request itself, a reply, a line): a machine that sends what no
  // dialogue takes cannot keep its port, or the listing, for ever. Its
  // clock starts when its first input makes the port active. The rest of a
  // refused upload restarts it too: the port waits for the machine's next
  // request until the machine has stopped sending it.
  const bool restOfUpload = HeardRestOfUpload(n);
  const bool clockByTakenInput = (p.Phase == kPhaseIdle && !restOfUpload) || p.HoldsListing;
  if (p.TransferMode == kModeInactive || !clockByTakenInput) ResetPortTimer(n);
  std::string_view received = decoded;
  if (p.InputText.size() + received.size() > kMaxPortInput) {
    // The newest input is kept: a request after a burst of noise is still
    // recognised.
    const size_t drop = p.InputText.size() + received.size() - kMaxPortInput;
    if (drop >= p.InputText.size()) {
      received.remove_prefix(drop - p.InputText.size());
      p.InputText.clear();
    } else {
      p.InputText.erase(0, drop);
    }
    DiscardPortInput(n);
  }
  // A request on its way, its beginning growing, restarts the clock of a
  // recognition that noise before it began: the request is not cut short.
  const bool recognising = p.Phase == kPhaseIdle && p.TransferMode != kModeInactive;
  const size_t beginning = recognising ? RequestBeginningAtEnd(n) : 0;
  p.InputText += received;
  if (recognising && RequestBeginningAtEnd(n) > beginning) ResetPortTimer(n);
  if (ValidMachineType(p.MachineType)) host_.ShowMachineName(s.MachineTypeNames[p.MachineType]);
  if (p.TransferMode == kModeInactive) {
    p.TransferMode = kModeUnknown;
    MoveClaimOf(n, ClaimState::kListening);
    AddActivePort(n);
  }
  NoteInputForClaim(n, received);
  // A port hears its machine at once, not at the next tick.
  WakeScheduler();
}

bool DncServer::WaitOutputBuffer(int line, const std::string& data) {
  CommControl* control = serialLine(line);
  if (!control) return false;
  return control->OutBufferCount() + static_cast<long>(data.size()) < control->OutBufferSize();
}

bool DncServer::SendPortOutput(int16_t n) {
  DncHostState& s = state_;
  if (!ValidPort(n)) return false;
  PortRecord& p = port(n);
  bool sent = false;
  // A port entry with an address is a TCP port on any kind of line: its
  // machine asks over its connection and is answered there, not on the
  // serial line its port number belongs to.
  if (IsWifi() || socketOf(n)) {
    // Nothing to send is done at once, as on a serial line: a step that
    // had nothing to say goes on to its next phase.
    if (p.OutputText.empty()) {
      sent = true;
    } else {
      SocketControl* socket = socketOf(n);
      int index = p.SocketIndex;
      if (index >= 1) {
        int st = socket ? socket->State() : kSckClosed;
        if (st != kSckConnected) {
          LogTransaction(-1, "WiFi State for  Index=" + NumberText(index) + " is " + NumberText(st));
        } else if (sockets_[static_cast<size_t>(index)].sending) {
          // The last output is still on its way: like a full serial
          // buffer, the port tries again at its next turn.
        } else if (socket->SendData(p.OutputText).ok()) {
          sockets_[static_cast<size_t>(index)].sending = true;
          if (s.DebugEnabled == kTrue) TraceComms(n, 1, p.OutputText);
          sent = true;
        }
      }
    }
  } else {
    int line = LineOf(n);
    int16_t local = static_cast<int16_t>(n - s.PortCount[0] * line);
    std::string prefix;
    std::string body;
    if (IsMultiplexer(s.OperatingMode)) {
      const std::string& control = s.ControlChar[static_cast<size_t>(line)];
      std::string number = ZeroPadded(local, 2);
      size_t digits = static_cast<size_t>(s.PortDigits[static_cast<size_t>(line)]);
      prefix = control + (number.size() > digits ? number.substr(number.size() - digits) : number);
      bool tnc = MachineTypeHas(p.MachineType, kEscapeCoded);
      body.reserve(p.OutputText.size() + 8);
      for (char c : p.OutputText) {
        // A TNC character below 32 travels escaped, so it is no longer the
        // selection character; only what still travels raw is doubled.
        if (tnc && static_cast<unsigned char>(c) < 32) {
          body.push_back(kEsc);
          body.push_back(static_cast<char>(c + 64));
        } else if (control.size() == 1 && c == control[0]) {
          body.push_back(c);
          body.push_back(c);
        } else {
          body.push_back(c);
        }
      }
    } else {
      body = p.OutputText;
    }
    if (p.OutputText.empty()) {
      sent = true;
    } else if (WaitOutputBuffer(line, prefix + body) && comm_[static_cast<size_t>(line)]->Output(prefix + body).ok()) {
      if (s.DebugEnabled == kTrue) TraceComms(n, 1, p.OutputText);
      sent = true;
    }
  }
  host_.ShowOutput(p.OutputText);
  return sent;
}

bool DncServer::SetOnLine(bool on) {
  const bool twoLines = state_.OperatingMode == kOpTwin || state_.OperatingMode == kOpDualMulti;
  if (on) {
    onLine_ = true;
    if (!IsWifi()) {
      OpenSerialLine(0);
      if (twoLines) OpenSerialLine(1);
    }
    return true;
  }
  if (state_.ActiveCount > 0) {
    host_.Beep();
    return false;
  }
  onLine_ = false;
  if (!IsWifi()) {
    CloseSerialLine(0);
    if (twoLines) CloseSerialLine(1);
  }
  return true;
}

SocketControl* DncServer::socketOf(int16_t n) {
  if (!ValidPort(n)) return nullptr;
  size_t index = static_cast<size_t>(port(n).SocketIndex);
  if (index < 1 || index >= sockets_.size()) return nullptr;
  return sockets_[index].control.get();
}

void DncServer::LoadSocket(int16_t n) {
  size_t index = static_cast<size_t>(port(n).SocketIndex);
  if (sockets_.size() <= index) sockets_.resize(index + 1);
  SocketElement& element = sockets_[index];
  element = SocketElement{};
  auto socket = std::make_unique<SocketControl>(loop_);
  socket->SetKeepAlive(keepAlive_);
  // What the port cannot take yet waits in the network, not here.
  socket->SetReceiveLimit(kMaxPortInput);
  int i = static_cast<int>(index);
  SocketControl* raw = socket.get();
  socket->SetOnDataArrival([this, i](long) { OnSocketData(i); });
  socket->SetOnConnect([this, i] { OnSocketConnected(i); });
  socket->SetOnSendComplete([this, i] {
    sockets_[static_cast<size_t>(i)].sending = false;
    // The port goes on with its next line at once.
    WakeScheduler();
  });
  socket->SetOnClose([this, i, raw] {
    if (state_.DebugEnabled == kTrue) LogTransaction(-1, "Winsock1_Close, Index=" + std::to_string(i));
    OnSocketClosed(i, "WiFi Error Index=" + std::to_string(i) + " " + raw->RemoteHost() +
                          " Connection closed by the machine");
  });
  socket->SetOnError([this, i, raw](int number, const std::string& description) {
    int16_t owner = sockets_[static_cast<size_t>(i)].port;
    if (number == kSckTimedOut) {
      ShowPortActivity(owner, "Timed out");
      OnSocketClosed(i, "Timed out, Index=" + std::to_string(i));
    } else {
      OnSocketClosed(i, "WiFi Error Index=" + std::to_string(i) + " " + raw->RemoteHost() + " " + description);
    }
  });
  element.port = n;
  // Another machine on the port starts with a clean record.
  const std::string peer = port(n).Address + ":" + port(n).RemotePort;
  if (port(n).Trouble.peer != peer) port(n).Trouble = ConnectionTrouble{peer};
  socket->SetRemoteHost(port(n).Address);
  socket->SetRemotePort(AtoiIntC(port(n).RemotePort));
  element.control = std::move(socket);
}

void DncServer::ConnectMachine(size_t index) {
  SocketElement& element = sockets_[index];
  element.sending = false;
  element.attemptMs = loop_.NowMs();
  // From a port the system chooses: the one of the last connection may be
  // held by another socket by now.
  element.control->SetLocalPort(0);
  SocketError e = element.control->Connect();
  // Refused before it began (no descriptor left, no such host, no TCP
  // port): told like a connection that failed.
  if (!e.ok()) {
    OnSocketClosed(static_cast<int>(index), "WiFi Error Index=" + std::to_string(index) + " " +
                                                element.control->RemoteHost() + " " + e.description);
  }
}

void DncServer::ConnectAbsentMachines() {
  const std::int64_t now = loop_.NowMs();
  for (size_t i = 1; i < sockets_.size(); ++i) {
    SocketElement& element = sockets_[i];
    if (!element.control) continue;
    const int st = element.control->State();
    if (st == kSckConnected) continue;
    const bool waited = !element.attemptMs || now - *element.attemptMs >= kReconnectMs;
    // An entry without a usable TCP port is refused at its first attempt
    // and never again: no later attempt could do better.
    if (!waited || (element.attemptMs && element.control->RemotePort() < 1)) continue;
    if (st != kSckClosed) {
      // Still connecting after a whole interval: the machine does not
      // answer; this attempt is given up like one that timed out.
      ShowPortActivity(element.port, "Timed out");
      OnSocketClosed(static_cast<int>(i), "Timed out, Index=" + std::to_string(i));
    }
    ConnectMachine(i);
  }
  ScheduleReconnect();
}

void DncServer::ScheduleReconnect() {
  if (reconnectTimer_ != 0) loop_.RemoveTimer(reconnectTimer_);
  reconnectTimer_ = 0;
  const std::int64_t now = loop_.NowMs();
  std::optional<std::int64_t> next;
  for (size_t i = 1; i < sockets_.size(); ++i) {
    const SocketElement& element = sockets_[i];
    if (!element.control || element.control->State() == kSckConnected) continue;
    if (element.attemptMs && element.control->RemotePort() < 1) continue;
    const std::int64_t due = element.attemptMs ? *element.attemptMs + kReconnectMs : now;
    if (!next || due < *next) next = due;
  }
  if (!next) return;
  reconnectTimer_ = loop_.AddTimer(static_cast<int>(std::max<std::int64_t>(0, *next - now)), false, [this] {
    reconnectTimer_ = 0;
    ConnectAbsentMachines();
  });
}

void DncServer::OnSocketData(int i) {
  host_.ShowRemoteAddress(sockets_[static_cast<size_t>(i)].control->RemoteHostIP());
  // The data belongs to the machine this connection was opened to.
  TakeSocketInput(sockets_[static_cast<size_t>(i)].port);
}

void DncServer::TakeWaitingInput(int16_t n) {
  if (socketOf(n)) {
    TakeSocketInput(n);
    return;
  }
  if (state_.OperatingMode != kOpSingle && state_.OperatingMode != kOpTwin) return;
  const int line = n - 1;
  if ((line == 0 || line == 1) && SerialLineOpen(line) && comm_[static_cast<size_t>(line)]->InBufferCount() > 0) {
    ReadCommInput(line);
  }
}

size_t DncServer::PortInputRoom(int16_t n) const {
  const PortRecord& p = state_.Ports[static_cast<size_t>(n)];
  const bool released = p.TransferMode != kModeInactive && p.Phase == kPhaseRelease;
  const size_t held = released ? p.InputAfterRelease.size() : p.InputText.size();
  return held >= kMaxPortInput ? 0 : kMaxPortInput - held;
}

void DncServer::TakeSocketInput(int16_t n) {
  SocketControl* socket = socketOf(n);
  if (!socket || socket->BytesReceived() == 0) return;
  const size_t room = PortInputRoom(n);
  if (room == 0) return;
  AppendPortInput(n, socket->GetData(static_cast<long>(room)));
}

void DncServer::OnSocketConnected(int i) {
  SocketElement& element = sockets_[static_cast<size_t>(i)];
  element.connected = true;
  const std::string host = element.control ? element.control->RemoteHost() : std::string();
  // Connections made as a matter of course (at start-up, after every
  // automatic check) are no news.
  if (state_.DebugEnabled == kTrue && element.control) {
    LogTransaction(-1, "Winsock1_Connect " + element.control->RemoteHostIP() + ", Index=" + std::to_string(i));
  }
  ConnectionTrouble& trouble = port(element.port).Trouble;
  if (!trouble.failing) return;
  // A connection that dropped and is made again at the first try has no
  // failed tries to count.
  const long tries = trouble.failedTries;
  std::string text = "WiFi Connected Again Index=" + std::to_string(i) + " " + host;
  if (tries > 0) text += " after " + std::to_string(tries) + (tries == 1 ? " failed try" : " failed tries");
  LogTransaction(-1, text);
  trouble.failing = false;
  trouble.failedTries = 0;
}

void DncServer::OnSocketClosed(int i, const std::string& text) {
  SocketElement& element = sockets_[static_cast<size_t>(i)];
  const bool wasConnected = element.connected;
  // A machine away is tried every reconnect interval: its first failure
  // tells the log, the others are counted for the line its connection
  // logs when it comes back. A connection that drops is news again.
  ConnectionTrouble& trouble = port(element.port).Trouble;
  if (element.control) element.control->Close();
  element.connected = false;
  // A drop is logged once, by its cause: for the port whose transfer it
  // cut, or for the server.
  const bool cut = wasConnected && CutTransfer(element.port, text);
  if (wasConnected || !trouble.failing) {
    if (!cut) LogTransaction(-1, text);
    trouble.failing = true;
    trouble.failedTries = 0;
  }
  if (!wasConnected) ++trouble.failedTries;
  // Gone, it is asked again as soon as its interval allows.
  ScheduleReconnect();
}

bool DncServer::CutTransfer(int16_t n, const std::string& cause) {
  if (!ValidPort(n) || port(n).TransferMode == kModeInactive) return false;
  const PortRecord& p = port(n);
  // A transfer over a channel that has gone can only end, now, rather than
  // by the dialogue's time-out, which would log the same end a second time;
  // a transfer names its program, as its time-out would (a download was
  // stamped when its tape opened). What the channel brought for the
  // machine's next request goes with it.
  const bool transfer = p.TransferMode == kModeReceiving || p.TransferMode == kModeTransmitting;
  EndTransfer(n, TransferEnd::kLinkDropped, transfer ? cause + ", Transfer Failed.. " + p.ProgramName : cause);
  return true;
}

bool DncServer::CutLineTransfers(int line, const std::string& cause) {
  const int16_t first = static_cast<int16_t>(state_.PortCount[0] * line + 1);
  const int16_t last = static_cast<int16_t>(first + state_.PortCount[static_cast<size_t>(line)] - 1);
  bool cut = false;
  for (int16_t n = first; n <= last; ++n) cut = CutTransfer(n, cause) || cut;
  return cut;
}

void DncServer::UnloadSockets() {
  for (SocketElement& element : sockets_) {
    if (element.control) element.control->Close();
  }
  sockets_.clear();
  state_.SocketCount = 0;
  ScheduleReconnect();
}

}  // namespace korv
