/*
 * Plays the machine control's side of a dialogue against a running server, over a pseudo-terminal,
 * a multiplexer line or a TCP connection. StartServer comes first: it writes the files, sets up
 * the link and sets the flags by which ControlWrite frames bytes and Collect takes the framing off
 * again. What the server sends gathers in pending_, from which the script steps and TakeReceived
 * take it. The loop's clock is advanced by hand, while separate real-time deadlines bound the
 * waits for a slow host, so that such a wait does not run into the server's own time-outs.
 */
#include "dnc/tests/protocols/control_rig.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "dnc/core/machine_types.h"
#include "dnc/protocols/machine_dialogues.h"
#include "platform/clock/clock.h"
#include "platform/comm/comm_control.h"

namespace korv::dnctest {
namespace {

// Most entries name the same tape, so one expected text serves several makes. Burny has it under
// 1234 and again under 00001234, the form in which the Burny 4 test finds its request logged. The
// 0 after a tape is the field that reads 1 once a Burny download has been closed.
const std::string kRigJobs =
    "[System]\r\nFileVersion=1\r\n"
    "[Burny]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n00001234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Lynx]\r\n00000042=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Farley]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Messer]\r\nAC=c:\\x\\tape\\t.tap, 0,\r\nSL=c:\\x\\tape\\slash.tap, 0,\r\n"
    "[Terminal]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Other]\r\n55=c:\\x\\tape\\t.tap, 0,\r\n";

}  // namespace

// Collects input that the makes under test should not take for a request of their own: stray
// characters, the caller's broken-off beginnings, and the request texts of all other machine
// types. Types listed in makes are skipped, because their texts would be real requests.
std::vector<std::string> LineNoise(const DncServer& server, const std::vector<int16_t>& makes,
                                   const std::vector<std::string>& beginnings) {
  std::vector<std::string> pieces = {"\r\n", "\r", "\n", "X", "q", "#", "%", "*", "~", ">"};
  pieces.insert(pieces.end(), beginnings.begin(), beginnings.end());
  for (int16_t type = 1; type < kMachineTypeCount; ++type) {
    if (std::find(makes.begin(), makes.end(), type) != makes.end()) continue;
    for (int mode = 1; mode <= kTransferModeCount; ++mode) {
      const std::string text = server.GetMachineTypeText(type, mode);
      if (text.empty() || text == kUnavailable || (type == kMachineLynx && mode == kModeReceiving)) continue;
      pieces.push_back(text);
      // The same request broken off half way, rounded up: 7 characters give the first 4, and a
      // single character stays whole.
      pieces.push_back(text.substr(0, (text.size() + 1) / 2));
    }
  }
  return pieces;
}

std::vector<std::string> BurnyLineNoise(const DncServer& server) {
  // The two beginnings are Burny's own requests cut short; its whole texts are left out by naming
  // it as the make.
  return LineNoise(server, {kMachineBurny}, {"UPLO", "DOWNLOAD PRO"});
}

void ProtocolRig::RegisterDialogues(DncServer& server) { RegisterMachineDialogues(server); }

void ProtocolRig::StartServer(Link link, const std::string& typeName, const std::string& extra,
                              const std::string& jobQueueSettings) {
  WriteJobQueue(kRigJobs + extraJobs_);
  WriteTape("x/tape/t.tap", kRigTape);
  WriteTape("x/tape/slash.tap", "N1\r\n/ stop here\r\nN2\r\n");
  // Listening comes before SetUpLink, which is given the listener's local port; without a listener
  // it gets 0.
  if (link == Link::kTcp) {
    ASSERT_TRUE(tcp_.Listen(loop_));
  }
  const LinkSettings linked =
      SetUpLink(link, typeName, tcp_.listener ? tcp_.listener->LocalPort() : 0, &master_, tcpPort_);
  port_ = linked.port;
  link_ = link;
  mux_ = link == Link::kMux;
  paced_ = link == Link::kPaced;
  // Only type names that begin with TNC use escapes for control characters, and only on the
  // multiplexer.
  muxEscape_ = mux_ && typeName.compare(0, 3, "TNC") == 0;
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n" + jobQueueSettings + linked.settings + extra);
  ASSERT_TRUE(Load());
  ASSERT_TRUE(OpenLinkLines(link));
  // The batch post box of the program, on the rig's clock.
  batch_ = std::make_unique<BatchPostBox>(server_->state());
  batch_->Run(kBatchInit, 0);
  // Set before Start, so the server has its batch processor from its first turn. The lambda goes
  // through the rig's batch_ at each call, so the box must stay alive as long as the server can
  // call it.
  server_->SetBatchProcessor([this](int16_t op, int16_t n) { return batch_->Run(op, n); });
  server_->Start();
  if (link == Link::kTcp) AwaitConnection();
}

void ProtocolRig::ControlWrite(const std::string& bytes) {
  if (tcp_.socket) {
    ASSERT_TRUE(tcp_.socket->SendData(bytes).ok());
    // Let the bytes reach the server before its time moves on.
    for (int i = 0; i < 5; ++i) loop_.RunOnce(1);
  } else if (paced_) {
    WritePaced(bytes);
  } else if (mux_) {
    // Every write selects port 04 anew. The literal is in two parts because the digits would
    // otherwise be read as part of the hex escape.
    std::string framed = "\x01" "04";
    for (char c : bytes) {
      // Tested before the doubling below, so with escapes on a 0x01 goes out as ESC A and is not
      // doubled. A carriage return, 13, becomes ESC and 77, the letter M.
      if (muxEscape_ && static_cast<unsigned char>(c) < 32) {
        framed += '\x1B';
        framed += static_cast<char>(c + 64);
      } else if (c == '\x01') {
        framed += "\x01\x01";
      } else {
        framed += c;
      }
    }
    WritePeer(master_, framed);
  } else {
    WritePeer(master_, bytes);
  }
}

void ProtocolRig::WritePaced(const std::string& bytes) {
  // The pause falls in the middle of the first line. "DOWNLOAD PROGRAM:1234" has 21 characters
  // before its CR, so it comes after the first 10. Without a line end half of the whole length
  // counts, and a single character gets no pause.
  const size_t pauseAt = std::min(bytes.find_first_of("\r\n"), bytes.size()) / 2;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == pauseAt && i > 0) Advance(kPacedPauseMs);
    const CommControl* line = server_->serialLine(0);
    // Taken before the write, so that the wait below can tell when the server has read this very
    // character.
    const std::uint64_t read = line ? line->BytesRead() : 0;
    WritePeer(master_, bytes.substr(i, 1));
    // The server has read the character before the next comes. DC1 and DC3
    // on a line with XON/XOFF are the line's own, and reach no reader.
    const bool flowControl = line && (line->Handshaking() & kCommXOnXOff) != 0 && (bytes[i] == '\x11' || bytes[i] == '\x13');
    const std::int64_t realDeadline = RealSteadyMs() + kRealWaitMs;
    while (line && line->PortOpen() && !flowControl && line->BytesRead() == read && RealSteadyMs() < realDeadline) {
      loop_.RunOnce(1);
    }
    // The part below a millisecond is carried to the next character, so the pace does not drift.
    // At 1,500 microseconds a character, with nothing owed, the first moves the clock 1 ms and the
    // second 2 ms.
    for (owedMicros_ += kCharacterMicros; owedMicros_ >= 1000; owedMicros_ -= 1000) {
      loop_.RunOnce(0);
      loop_.AdvanceClock(1);
    }
    loop_.RunOnce(0);
    Collect();
  }
}

void ProtocolRig::Collect() {
  if (tcp_.socket) {
    pending_ += tcp_.received;
    tcp_.received.clear();
    return;
  }
  if (!mux_) {
    pending_ += DrainPeer(master_);
    return;
  }
  std::string got = DrainPeer(master_);
  // muxReceived_ keeps the bytes as they came, framing included; muxRaw_ holds only what is not
  // decoded yet.
  muxReceived_ += got;
  muxRaw_ += got;
  size_t i = 0;
  while (i < muxRaw_.size()) {
    char c = muxRaw_[i];
    if (c == '\x01') {
      // A 0x01 at the end may be half of a doubled one or the start of a selection, so it waits
      // for the next call.
      if (i + 1 >= muxRaw_.size()) break;
      if (muxRaw_[i + 1] == '\x01') {
        pending_ += c;
        i += 2;
        continue;
      }
      if (i + 3 > muxRaw_.size()) break;
      EXPECT_EQ(muxRaw_.substr(i + 1, 2), "04") << "selection of another port";
      i += 3;
    } else if (muxEscape_ && c == '\x1B') {
      if (i + 1 >= muxRaw_.size()) break;
      pending_ += static_cast<char>(muxRaw_[i + 1] - 64);
      i += 2;
    } else {
      pending_ += c;
      ++i;
    }
  }
  // Drops only what was decoded; an unfinished sequence stays at the front for the bytes still to
  // come.
  muxRaw_.erase(0, i);
}

// Time moves in whole steps, so 25 ms becomes 30 and 5,020 ms becomes 5,050. The last turn of the
// loop runs what the final step made due.
void ProtocolRig::Advance(int ms) {
  const int step = ms > 5000 ? 50 : 10;
  for (int done = 0; done < ms; done += step) {
    loop_.RunOnce(0);
    loop_.AdvanceClock(step);
    Collect();
  }
  loop_.RunOnce(0);
  Collect();
}

void ProtocolRig::RunScript(const ControlScript& script) {
  std::string lastSent;
  for (size_t i = 0; i < script.size(); ++i) {
    const ControlStep& step = script[i];
    SCOPED_TRACE("control step " + std::to_string(i + 1));
    switch (step.kind) {
      case ControlStep::kSend:
        ControlWrite(step.bytes);
        lastSent = step.bytes;
        break;
      case ControlStep::kExpectAfterEcho: {
        if (!AwaitReceived([&](const std::string& got) { return got.find(step.bytes) != std::string::npos; }, 30000)) {
          ADD_FAILURE() << "never received " << EscapeControlChars(step.bytes) << " in " << EscapeControlChars(pending_);
          return;
        }
        const size_t at = pending_.find(step.bytes);
        const std::string echo = pending_.substr(0, at);
        pending_.erase(0, at + step.bytes.size());
        // Whatever came before the awaited bytes must be echo: CR, LF or characters of the last
        // send, in any order and number. After "AB" a leading "BA" passes and a "C" fails.
        const bool isEcho = std::all_of(echo.begin(), echo.end(), [&](char c) {
          return c == '\r' || c == '\n' || lastSent.find(c) != std::string::npos;
        });
        EXPECT_TRUE(isEcho) << "before it: " << EscapeControlChars(echo);
        if (!isEcho) return;
        break;
      }
      case ControlStep::kWait: Advance(step.ms); break;
      case ControlStep::kAct: step.act(); break;
      case ControlStep::kSilent:
        Advance(step.ms);
        // Bytes left over from earlier steps fail here too, not just those that came during the
        // silence. Clearing them keeps one surplus from failing the later steps as well.
        EXPECT_EQ(EscapeControlChars(pending_), "");
        pending_.clear();
        break;
      case ControlStep::kExpect: {
        // The server's clock moves on by up to three seconds while the
        // bytes are awaited; past that, bytes still on their way through a
        // busy host's network or pty get real time, the clock standing.
        const std::int64_t realDeadline = RealSteadyMs() + kRealWaitMs;
        for (int n = 0; pending_.size() < step.bytes.size(); ++n) {
          if (n < 300) {
            loop_.RunOnce(1);
            loop_.AdvanceClock(10);
          } else if (RealSteadyMs() < realDeadline) {
            loop_.RunOnce(10);
          } else {
            break;
          }
          Collect();
        }
        // Takes no more than was expected; anything beyond it stays for the next step.
        std::string got = pending_.substr(0, step.bytes.size());
        pending_.erase(0, got.size());
        EXPECT_EQ(EscapeControlChars(got), EscapeControlChars(step.bytes));
        if (got != step.bytes) return;  // the rest of the script cannot follow
        break;
      }
    }
  }
}

void ProtocolRig::HoldLine(bool held) {
  if (link_ == Link::kTcp) {
    tcp_.Hold(held);
    return;
  }
  // On a serial line the hold is an XOFF in the data and the release an XON, so it counts on the
  // line's XON/XOFF handshaking.
  ControlWrite(held ? "\x13" : "\x11");
}

void ProtocolRig::AwaitConnection() {
  // The server's clock moves on only while the server has no attempt under
  // way (it starts one at once, or within its reconnect interval); an
  // attempt is taken with the clock standing until both ends have the
  // connection, so that a busy host's slow handshake does not make the
  // server give it up and try again, leaving the control two connections.
  auto connected = [&] {
    const SocketControl* own = server_->socketOf(port_);
    return tcp_.connected() && own && own->State() == kSckConnected;
  };
  const std::int64_t realDeadline = RealSteadyMs() + kRealWaitMs;
  while (!connected() && RealSteadyMs() < realDeadline) {
    const SocketControl* own = server_->socketOf(port_);
    if (own && own->State() != kSckClosed) {
      loop_.RunOnce(10);
    } else {
      loop_.RunOnce(0);
      loop_.AdvanceClock(10);
    }
  }
  ASSERT_TRUE(connected());
}

void ProtocolRig::DropLink() {
  if (link_ == Link::kTcp) {
    ASSERT_TRUE(tcp_.socket);
    tcp_.socket->Close();
    tcp_.socket.reset();
    return;
  }
  close(master_);
  // Leaves the list together with the close, so that no later walk over it closes the same
  // descriptor number again.
  masters_.erase(std::find(masters_.begin(), masters_.end(), master_));
  master_ = -1;
}

void ProtocolRig::RestoreLink() {
  if (link_ == Link::kTcp) {
    AwaitConnection();
    pending_.clear();
    return;
  }
  master_ = MakePty(link_ == Link::kTwin ? 2 : 1);
  // The new pseudo-terminal is another device, so the server is taken off line and put on line
  // again after MakePty has mapped it.
  ASSERT_TRUE(StepUntil([&] { return server_->SetOnLine(false); }));
  ASSERT_TRUE(server_->SetOnLine(true));
  pending_.clear();
  // Half a multiplexer sequence from the old line would garble the first bytes of the new one.
  muxRaw_.clear();
}

void ProtocolRig::ExpectIdleAndQuiet(int limitMs) {
  EXPECT_TRUE(StepUntil(
      [&] {
        Collect();
        return server_->port(port_).TransferMode == kModeInactive;
      },
      limitMs));
  // A further 100 ms lets a late answer show up after the port has gone inactive.
  Advance(100);
  EXPECT_EQ(EscapeControlChars(pending_), "") << "after the dialogue";
  pending_.clear();
}

void ProtocolRig::Pass(int& idlePasses) {
  // The scheduler walks the ports again a millisecond after a walk that
  // moved them on; bytes on their way through a pty or the loopback network
  // get a moment of real time once the loop has had nothing to do for a
  // while.
  const bool ran = loop_.RunOnce(0) > 0;
  loop_.AdvanceClock(1);
  idlePasses = ran ? 0 : idlePasses + 1;
  // Twenty passes in a row without work, 20 ms of the server's time, lead to one turn that may
  // wait in real time. The caller keeps the count between calls.
  if (idlePasses >= 20) {
    loop_.RunOnce(1);
    idlePasses = 0;
  }
}

// Sends at full speed, on a paced link too, where ControlWrite would go character by character.
void ProtocolRig::SendStream(const std::string& bytes) {
  if (tcp_.socket) {
    // The connection takes the bytes as fast as the network does.
    ASSERT_TRUE(tcp_.socket->SendData(bytes).ok());
    return;
  }
  if (mux_) {
    ControlWrite(bytes);
    return;
  }
  size_t at = 0;
  int idlePasses = 0;
  while (at < bytes.size()) {
    // May take only part of the bytes, and the next round goes on from there. The master must be
    // non-blocking, or a full line would stop the loop that has to empty it.
    const ssize_t n = write(master_, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<size_t>(n);
    } else {
      // The line is full: the server reads, and the control reads what the
      // server answered meanwhile, or both would wait for ever.
      Pass(idlePasses);
    }
    Collect();
  }
}

// Each pass is 1 ms of the server's time. The condition is tested before each pass and once more
// after the last, so even a limit of 0 allows one pass.
bool ProtocolRig::Await(const std::function<bool()>& done, int limitMs) {
  int idlePasses = 0;
  for (int elapsed = 0; elapsed <= limitMs; ++elapsed) {
    Collect();
    if (done()) return true;
    Pass(idlePasses);
  }
  Collect();
  return done();
}

// The predicate sees all that has gathered and takes nothing away; the caller removes what it has
// dealt with.
bool ProtocolRig::AwaitReceived(const std::function<bool(const std::string&)>& done, int limitMs) {
  return Await([&] { return done(pending_); }, limitMs);
}

std::string ProtocolRig::TakeReceived() {
  Collect();
  std::string got;
  got.swap(pending_);
  return got;
}

// The name is used as given, so callers pass it as the server stores it: an upload sent as up1 is
// looked up as UP1.
std::filesystem::path ProtocolRig::UploadPath(const std::string& name) const {
  return DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / (name + ".udl");
}

std::string ProtocolRig::JobQueue() const {
  return testing::ReadFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat");
}

std::vector<std::string> ProtocolRig::PortLog() const {
  std::vector<std::string> lines;
  std::istringstream in(LogBytes());
  const std::string marker = "_Port:";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    // Searched from the marker on, so an earlier parenthesis in the line does not matter. A line
    // holding "_Port:1) Sent Program 1234" gives "Sent Program 1234".
    size_t close = line.find(") ", at);
    lines.push_back(line.substr(close + 2));
  }
  return lines;
}

// Counts from an index into PortLog, so a test can leave out what was logged earlier; an index at
// or past the end gives 0. The number is read up to its first non-digit.
size_t ProtocolRig::DiscardedCharacters(size_t from) const {
  const std::vector<std::string> log = PortLog();
  const std::string head = "Input Discarded, ";
  size_t count = 0;
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i].rfind(head, 0) == 0) count += std::stoul(log[i].substr(head.size()));
  }
  return count;
}

bool ProtocolRig::Logged(const std::string& message) const {
  for (const std::string& line : PortLog()) {
    // The whole message has to match: "Sent Program 12" is not found in "Sent Program 1234".
    if (line == message) return true;
  }
  return false;
}

}  // namespace korv::dnctest
