#pragma once
// A simulated machine control talking to a real DNC server: the control is
// a script of what it sends and what it expects back, byte for byte, run
// over a pty pair (single mode, where the server recognises the control by
// its request, or the secondary line of twin mode, where the port's type is
// fixed) or over TCP, with the control listening on 127.0.0.1. Time passes
// only when the script steps the loop's clock.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dnc/batch/batch_post_box.h"
#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/comm/tcp_socket.h"

namespace korv::dnctest {

struct ControlStep {
  enum Kind { kSend, kExpect, kExpectAfterEcho, kWait, kSilent, kAct };
  Kind kind;
  std::string bytes;
  int ms = 0;
  std::function<void()> act;
};
// The control sends `bytes`.
inline ControlStep Send(std::string bytes) { return {ControlStep::kSend, std::move(bytes), 0, {}}; }
// The next bytes the control receives are exactly `bytes`.
inline ControlStep Expect(std::string bytes) { return {ControlStep::kExpect, std::move(bytes), 0, {}}; }
// The control receives `bytes`, after an echo of what it sent last (a
// stray Messer dialogue echoes what it takes as its name): characters of
// that send and line ends, nothing else.
inline ControlStep ExpectAfterEcho(std::string bytes) { return {ControlStep::kExpectAfterEcho, std::move(bytes), 0, {}}; }
// `ms` of the server's time pass; what arrives meanwhile is kept for the
// next Expect.
inline ControlStep Wait(int ms) { return {ControlStep::kWait, {}, ms, {}}; }
// `ms` pass and nothing may arrive.
inline ControlStep Silent(int ms) { return {ControlStep::kSilent, {}, ms, {}}; }
// Someone beside the control acts: the operator starts a transfer or a
// check, the batch processor answers.
inline ControlStep Act(std::function<void()> act) { return {ControlStep::kAct, {}, 0, std::move(act)}; }
using ControlScript = std::vector<ControlStep>;

// On a multiplexer line (Link::kMux) the rig plays the switch, and the
// script sees the port's own bytes. On Link::kPaced the control sends as a
// real line delivers: each Send a character per character time of the
// line's 9600 baud (ten bits to a character), every character read by the
// server before the next is sent, with a pause halfway through the first
// line of what it sends; elsewhere a Send is one write.

// Tapes of the rig's job queue: "N1" and "N2" lines.
inline constexpr const char* kRigTape = "N1\r\nN2\r\n";

// A Messer control downloading the rig's tape under `name`, the keys typed
// at the line's pace or sent at once: keys typed one at a time are echoed
// one at a time; a CR among keys that come together replaces their echo.
inline ControlScript MesserDownloadScript(const std::string& name, bool paced) {
  return ControlScript{Send("\r\n\r\n"),
                       Expect(kMesserPrompt),
                       Send(name + "\r"),
                       Expect((paced ? name : std::string()) + "\r\n"),
                       Expect(kRigTape),
                       Expect("000008,003" + kMesserLoaded),
                       Send("000008,003\r"),
                       Expect("!"),
                       Silent(1900),
                       Wait(200)};
}
// The longest the rig waits, in real time, for what is on its way through
// the host.
inline constexpr int kRealWaitMs = 30000;
// A paced control's character time at 9600 baud, and its pause inside what
// it sends.
inline constexpr int kCharacterMicros = 10 * 1000000 / 9600;
inline constexpr int kPacedPauseMs = 300;

// The pieces line noise is made of on a line whose controls are of the
// types `makes`: line ends, characters no request holds, `beginnings` of
// the makes' requests, and every other type's request text and its first
// half. (Noise after a Lynx upload request would be that upload's lines,
// which need no check: a file moved, and that dialogue keeps the line; it
// is left out.)
std::vector<std::string> LineNoise(const DncServer& server, const std::vector<int16_t>& makes,
                                   const std::vector<std::string>& beginnings);
// The noise of a Burny control's line.
std::vector<std::string> BurnyLineNoise(const DncServer& server);

class ProtocolRig : public DncFixture {
 protected:
  // The server runs the real machine dialogues.
  void RegisterDialogues(DncServer& server) override;
  // A server whose control of machine type `typeName` talks over `link`;
  // uploads go to ...\user\prod\UPL\tape. `jobQueueSettings` is added to
  // the [JobQueue] section, `extra` after it.
  void StartServer(Link link, const std::string& typeName, const std::string& extra = "",
                   const std::string& jobQueueSettings = "UpLoadDirectory=UPL\r\n");
  // Runs the control's script; every mismatch is a test failure.
  void RunScript(const ControlScript& script);
  // Steps until the control's port is idle, then checks that nothing more
  // arrived.
  void ExpectIdleAndQuiet(int limitMs = 5000);
  // Script, then idle and quiet.
  void RunDialogue(const ControlScript& script) {
    RunScript(script);
    ExpectIdleAndQuiet();
  }
  std::filesystem::path UploadPath(const std::string& name) const;
  std::string JobQueue() const;
  // The messages the log holds for machine ports, without date, time and
  // port prefix.
  std::vector<std::string> PortLog() const;
  bool Logged(const std::string& message) const;
  // The characters the "Input Discarded" lines of PortLog() from line
  // `from` on count together: more than were sent is a drop logged twice.
  size_t DiscardedCharacters(size_t from) const;
  // What the control has received and no Expect has taken yet; taken.
  std::string TakeReceived();
  // The control sends `bytes` in one stream, as fast as its link takes
  // them, while it collects what comes back.
  void SendStream(const std::string& bytes);
  // Runs the server, a millisecond of its time for each pass of its loop,
  // until `done` answers true or `limitMs` of its time pass; true when
  // `done` was reached. Real time passes only while nothing is ready.
  bool Await(const std::function<bool()>& done, int limitMs = 600000);
  // Await until what the control has received and no Expect has taken
  // satisfies `done`.
  bool AwaitReceived(const std::function<bool(const std::string&)>& done, int limitMs = 600000);
  // `ms` of the server's time pass; what arrives meanwhile is kept.
  void Advance(int ms);
  // The control holds its line (XOFF on a serial line, on TCP it reads no
  // more), or lets it go again.
  void HoldLine(bool held);
  // The control's link goes: its line hangs up, or it closes its
  // connection. Then it comes back: a new line that the server opens when
  // it goes on line again, or the server's next connection.
  void DropLink();
  void RestoreLink();

  int16_t port_ = 1;
  // The port a TCP machine is served on.
  int16_t tcpPort_ = 7;
  // Queue sections added to the rig's job queue file before the server
  // starts ("[Queue]\r\nJOB=c:\\x\\tape\\t.tap, 0,\r\n").
  std::string extraJobs_;
  // Everything the switch received from the host, framing included.
  std::string muxReceived_;
  // The batch post box the server submits to; the test plays the batch
  // processor in its post box folders.
  std::unique_ptr<BatchPostBox> batch_;

 private:
  void ControlWrite(const std::string& bytes);
  // Link::kPaced: the bytes at the line's pace.
  void WritePaced(const std::string& bytes);
  void Collect();
  // Until the server's connection to the TCP control is made at both ends.
  void AwaitConnection();
  // One pass of the loop, a millisecond of the server's time; `idlePasses`
  // counts the passes that found nothing to do.
  void Pass(int& idlePasses);

  int master_ = -1;
  Link link_ = Link::kSingle;
  // Multiplexer: the switch's framing, and TNC characters below 32 sent
  // as ESC + (character + 64).
  bool mux_ = false, muxEscape_ = false;
  bool paced_ = false;
  // Of the character time, what the clock still owes the paced control.
  int owedMicros_ = 0;
  std::string muxRaw_;
  TcpMachine tcp_;
  std::string pending_;
};

}  // namespace korv::dnctest
