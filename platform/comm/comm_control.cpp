#include "platform/comm/comm_control.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korv {

namespace {

CommError Error(int number, const std::string& description) { return CommError{number, description}; }

// The control takes exactly "baud,parity,data,stop"; a text with a field
// missing (as a dialog without a choice in one group makes it) is refused.
bool ParseControlSettings(const std::string& text, DCB* dcb, std::string* why) {
  if (text.find_first_of(":=") != std::string::npos) {
    *why = "settings must be baud,parity,data,stop";
    return false;
  }
  int commas = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',') {
      if (text.find_first_not_of(" \t", start) >= i) {
        *why = "a field of the settings is missing";
        return false;
      }
      if (i < text.size()) ++commas;
      start = i + 1;
    }
  }
  if (commas != 3) {
    *why = "settings must be baud,parity,data,stop";
    return false;
  }
  return BuildCommDCB(text, dcb, why);
}

}  // namespace

CommControl::CommControl(EventLoop& loop) : loop_(loop) {
  std::string unused;
  BuildCommDCB("9600,N,8,1", &dcb_, &unused);
}

CommControl::~CommControl() { SetPortOpen(false); }

DCB CommControl::ComposeState() const {
  DCB state = dcb_;
  bool xon = handshaking_ == kCommXOnXOff || handshaking_ == kCommRTSXOnXOff;
  bool rts = handshaking_ == kCommRTS || handshaking_ == kCommRTSXOnXOff;
  state.fOutX = state.fInX = xon;
  state.fOutxCtsFlow = rts;
  state.fRtsControl = rts ? kRtsControlHandshake : rtsEnable_ ? kRtsControlEnable : kRtsControlDisable;
  state.fDtrEnable = dtrEnable_;
  return state;
}

void CommControl::Raise(int code) {
  commEvent_ = code;
  if (onComm_) onComm_();
}

CommError CommControl::SetCommPort(int port) {
  if (port < 1 || port > 255) return Error(kCommErrInvalidPort, "Invalid port number");
  if (PortOpen()) return Error(kCommErrWhileOpen, "Operation not valid while the port is opened");
  commPort_ = port;
  return {};
}

CommError CommControl::SetSettings(const std::string& settings) {
  DCB parsed = dcb_;
  std::string why;
  if (!ParseControlSettings(settings, &parsed, &why)) return Error(kCommErrInvalidValue, "Invalid property value: " + why);
  DCB previous = dcb_;
  dcb_ = parsed;
  if (PortOpen() && !device_.SetCommState(ComposeState(), &why)) {
    dcb_ = previous;
    return Error(kCommErrSetState, "Could not set comm state: " + why);
  }
  return {};
}

CommError CommControl::SetHandshaking(int handshaking) {
  if (handshaking < kCommNone || handshaking > kCommRTSXOnXOff) return Error(kCommErrInvalidValue, "Invalid property value");
  int previous = handshaking_;
  handshaking_ = handshaking;
  std::string why;
  if (PortOpen() && !device_.SetCommState(ComposeState(), &why)) {
    handshaking_ = previous;
    return Error(kCommErrSetState, "Could not set comm state: " + why);
  }
  return {};
}

CommError CommControl::SetInBufferSize(int size) {
  if (PortOpen()) return Error(kCommErrWhileOpen, "Operation not valid while the port is opened");
  if (size < 1 || size > 32767) return Error(kCommErrInvalidValue, "Invalid property value");
  inBufferSize_ = size;
  return {};
}

CommError CommControl::SetOutBufferSize(int size) {
  if (PortOpen()) return Error(kCommErrWhileOpen, "Operation not valid while the port is opened");
  if (size < 1 || size > 32767) return Error(kCommErrInvalidValue, "Invalid property value");
  outBufferSize_ = size;
  return {};
}

CommError CommControl::SetPortOpen(bool open) {
  if (open == PortOpen()) {
    return open ? Error(kCommErrPortInUse, "Port already open") : CommError{};
  }
  if (!open) {
    if (watch_) loop_.RemoveWatch(watch_);
    if (pollTimer_) loop_.RemoveTimer(pollTimer_);
    watch_ = 0;
    pollTimer_ = 0;
    if (break_) device_.SetBreak(false);
    break_ = false;
    device_.Close();
    input_.clear();
    output_.clear();
    decoder_ = MarkedInputDecoder{};
    lines_ = ModemLines{};
    ++openGeneration_;
    return {};
  }

  int number = 0;
  std::string why;
  if (!device_.Open("COM" + std::to_string(commPort_), &number, &why)) {
    if (number == kSerialNoDevice) return Error(kCommErrInvalidPort, "Invalid port number: " + why);
    if (number == kSerialInUse) return Error(kCommErrPortInUse, "Port already open: " + why);
    return Error(kCommErrDevice, why);
  }
  if (!device_.SetCommState(ComposeState(), &why)) {
    device_.Close();
    return Error(kCommErrSetState, "Could not set comm state: " + why);
  }
  ++openGeneration_;
  input_.clear();
  output_.clear();
  lineDead_ = false;
  hungUp_ = false;
  belowSThreshold_ = true;
  if (auto lines = QueryModemLines()) lines_ = *lines;
  counts_ = QueryErrorCounts();
  watch_ = loop_.AddWatch(device_.fd(), kIoReadable, [this](unsigned events) { OnReady(events); });
  pollTimer_ = loop_.AddTimer(kLinePollMs, true, [this] { PollLines(); });
  return {};
}

int CommControl::OutBufferCount() const {
  return static_cast<int>(output_.size()) + (PortOpen() ? device_.QueuedOutput() : 0);
}

std::string CommControl::Input() {
  size_t take = inputLen_ > 0 ? std::min<size_t>(inputLen_, input_.size()) : input_.size();
  std::string taken = input_.substr(0, take);
  input_.erase(0, take);
  UpdateWatch();
  return taken;
}

CommError CommControl::Output(const std::string& data) {
  if (!PortOpen()) return Error(kCommErrPortNotOpen, "Operation valid only when the port is open");
  if (lineDead_) return Error(kCommErrDevice, "The serial device has gone away");
  if (OutBufferCount() + static_cast<long>(data.size()) > outBufferSize_) {
    return Error(kCommErrOutputFull, "The output buffer is full");
  }
  output_ += data;
  if (sThreshold_ > 0 && OutBufferCount() >= sThreshold_) belowSThreshold_ = false;
  WritePending();
  return {};
}

void CommControl::SetBreak(bool on) {
  if (!PortOpen()) return;
  if (device_.SetBreak(on)) break_ = on;
}

void CommControl::UpdateWatch() {
  if (!watch_) return;
  unsigned events = 0;
  if (!hungUp_ && static_cast<int>(input_.size()) < inBufferSize_) events |= kIoReadable;
  if (!lineDead_ && !output_.empty()) events |= kIoWritable;
  loop_.SetWatchEvents(watch_, events);
}

void CommControl::OnReady(unsigned events) {
  std::uint64_t generation = openGeneration_;
  if (events & kIoWritable) WritePending();
  if (generation != openGeneration_ || !PortOpen()) return;
  if (events & (kIoReadable | kIoHangup)) ReadLine((events & kIoHangup) != 0);
}

void CommControl::WritePending() {
  while (!output_.empty()) {
    long n = device_.Write(output_.data(), output_.size());
    if (n < 0) {
      // The device is gone (unplugged adapter, closed peer); what is queued
      // cannot be delivered.
      // The hang-up itself is reported by the read that meets it, in an
      // event of its own rather than inside this caller's Output.
      output_.clear();
      lineDead_ = true;
      break;
    }
    if (n == 0) break;
    output_.erase(0, static_cast<size_t>(n));
  }
  UpdateWatch();
  if (sThreshold_ > 0 && !belowSThreshold_ && OutBufferCount() < sThreshold_) {
    belowSThreshold_ = true;
    Raise(kCommEvSend);
  }
}

int ClassifyLineMark(unsigned char byte, const std::optional<LineErrorCounts>& before,
                     const std::optional<LineErrorCounts>& now, bool parityChecked) {
  bool parityRose = false, framingRose = false, breakRose = false;
  if (before && now) {
    parityRose = now->parity > before->parity;
    framingRose = now->framing > before->framing;
    breakRose = now->breaks > before->breaks;
  }
  if (byte == 0 && (breakRose || !framingRose)) return kCommEventBreak;
  if (parityRose) return kCommEventRxParity;
  if (framingRose) return kCommEventFrame;
  return parityChecked ? kCommEventRxParity : kCommEventFrame;
}

void CommControl::ClassifyMark(unsigned char byte) {
  std::optional<LineErrorCounts> now = QueryErrorCounts();
  int code = ClassifyLineMark(byte, counts_, now, dcb_.Parity != kNoParity);
  if (now) {
    // The overrun counts stay as they were for PollLines, which reports them.
    LineErrorCounts merged = *now;
    if (counts_) {
      merged.overrun = counts_->overrun;
      merged.bufferOverrun = counts_->bufferOverrun;
    }
    counts_ = merged;
  }
  // A damaged byte is kept as '?', so the dialogue sees that something came
  // and that it was not what was sent; a break leaves nothing in the data.
  if (code != kCommEventBreak) input_.push_back('?');
  Raise(code);
}

void CommControl::ReadLine(bool hangup) {
  std::uint64_t generation = openGeneration_;
  bool got = false;
  bool sawEof = false;
  bool dead = false;
  while (static_cast<int>(input_.size()) < inBufferSize_) {
    char buffer[512];
    size_t room = static_cast<size_t>(inBufferSize_) - input_.size();
    long n = device_.Read(buffer, std::min(room, sizeof buffer));
    if (n < 0 && errno != EINTR) {
      dead = true;
      break;
    }
    if (n <= 0) {
      // Hung up with nothing left to read: stop watching instead of spinning.
      if (!got && hangup) dead = true;
      break;
    }
    got = true;
    bytesRead_ += static_cast<std::uint64_t>(n);
    std::string chunk(buffer, static_cast<size_t>(n));
    size_t before = input_.size();
    decoder_.Decode(chunk, &input_, [this](unsigned char byte) { ClassifyMark(byte); });
    if (generation != openGeneration_) return;  // closed by an event handler
    if (eofEnable_ && input_.find('\x1A', before) != std::string::npos) sawEof = true;
    // A short read took all there was: asking again would only fail. What
    // comes later, or a hang-up, wakes the watch again.
    if (static_cast<size_t>(n) < std::min(room, sizeof buffer)) break;
  }
  UpdateWatch();
  if (sawEof) Raise(kCommEvEOF);
  if (generation != openGeneration_) return;
  if (got && rThreshold_ > 0 && static_cast<int>(input_.size()) >= rThreshold_) Raise(kCommEvReceive);
  // What came before the hang-up is handed on first.
  if (dead && generation == openGeneration_) MarkLineDead();
}

void CommControl::MarkLineDead() {
  if (hungUp_) return;
  hungUp_ = true;
  lineDead_ = true;
  UpdateWatch();
  Raise(kCommEventHangup);
}

void CommControl::ReportCounterChanges(const LineErrorCounts& now) {
  LineErrorCounts before = counts_ ? *counts_ : now;
  counts_ = now;
  if (now.overrun > before.overrun) Raise(kCommEventOverrun);
  if (now.bufferOverrun > before.bufferOverrun) Raise(kCommEventRxOver);
}

void CommControl::PollLines() {
  if (!PortOpen()) return;
  std::uint64_t generation = openGeneration_;
  if (auto now = QueryErrorCounts()) ReportCounterChanges(*now);
  if (generation != openGeneration_) return;
  std::optional<ModemLines> now = QueryModemLines();
  if (!now) return;
  ModemLines before = lines_;
  lines_ = *now;
  if (now->cts != before.cts) Raise(kCommEvCTS);
  if (generation != openGeneration_) return;
  if (now->dsr != before.dsr) Raise(kCommEvDSR);
  if (generation != openGeneration_) return;
  if (now->cd != before.cd) Raise(kCommEvCD);
  if (generation != openGeneration_) return;
  // The ring indicator is reported once per ring, when it comes on.
  if (now->ring && !before.ring) Raise(kCommEvRing);
}

}  // namespace korv
