#pragma once
// A DNC server on a private installation: a Windows directory with its
// drive map, drive C in a temporary folder, the settings and job queue
// files written by the test, a stepped clock starting at
// 2011-01-05 08:09:10, and a host that records what the server shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/tests/core/test_dialogue.h"
#include "platform/clock/clock.h"
#include "platform/events/poll_loop.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/scripted_message_sink.h"
#include "platform/testing/test_files.h"
#include "formshared/text_procedures.h"

namespace korv::dnctest {

class RecordingHost : public DncServerHost {
 public:
  // The boxes go to the scripted sink; one with no answer scripted gets the
  // host's own (the first button).
  RecordingHost() {
    boxes.unscripted = [this](const korv::testing::SinkBox& box) {
      return DncServerHost::ShowMessageBox(box.text, box.caption, box.style);
    };
  }
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return boxes.ShowMessageBox(text, caption, style);
  }
  void Beep() override { boxes.Beep(); }
  void ShowStatus(const std::string& text) override { status.push_back(text); }
  void ShowOutput(const std::string& text) override {
    output = text;
    if (!text.empty()) ++outputs;
  }
  void ShowRemoteAddress(const std::string& ip) override { address = ip; }
  void ClearMultiplexerList(int line) override { rows[line].clear(); }
  void AddMultiplexerRow(int line, const std::string& row) override { rows[line].push_back(row); }
  void SetMultiplexerRow(int line, int index, const std::string& row) override {
    if (index >= 0 && index < static_cast<int>(rows[line].size())) rows[line][static_cast<size_t>(index)] = row;
  }
  void ShowLineActivity(int line, const std::string& text) override { activity[line] = text; }
  void SetLineSettingsCaption(int line, const std::string& text) override { settings[line] = text; }
  void SetLineMachineCaption(int line, const std::string& text) override { machine[line] = text; }
  void SetLineModeCaption(int line, const std::string& text) override { mode[line] = text; }
  void ShowLinePanel(int line, bool visible, bool mux) override { panel[line] = visible, muxPanel[line] = mux; }
  void SetAvailablePorts(int count) override { availablePorts = count; }
  void EndProgram() override { ended = true; }
  void PortActivated(int16_t port) override {
    ++activations;
    ++activationsOf[port];
  }

  korv::testing::ScriptedMessageSink boxes;
  std::vector<std::string> status;
  std::string output, address;
  std::map<int, std::vector<std::string>> rows;
  std::map<int, std::string> activity, settings, machine, mode;
  std::map<int, bool> panel, muxPanel;
  int availablePorts = -1;
  int activations = 0;
  std::map<int16_t, int> activationsOf;
  // How often the server had something to send to a machine.
  int outputs = 0;
  bool ended = false;
};


// How a test's machine reaches the server: the one line of single mode,
// the second line of twin mode (a port of fixed machine type), port 4 of a
// multiplexer line on COM1 (two-digit selections after the default control
// character SOH), or TCP (the machine listens, the server connects).
// kPaced is the one line of single mode with a control that sends at the
// line's pace, a character at a time (control_rig.h).
enum class Link { kSingle, kTwin, kTcp, kMux, kPaced };

std::string LinkName(Link link);

// What a link adds to the server's settings after [JobQueue]'s own keys,
// and the port its machine is served on.
struct LinkSettings {
  std::string settings;
  int16_t port = 0;
};

class DncFixture : public ::testing::Test {
 protected:
  DncFixture();
  ~DncFixture() override;

  // Installation files.
  void WriteSettings(const std::string& ini);
  void WriteJobQueue(const std::string& dat);
  void WriteTape(const std::string& relative, const std::string& bytes);
  std::filesystem::path DriveC() const { return dir_.Drive('c'); }
  std::string LogBytes() const;
  // A pseudo-terminal whose other end COM`n` opens; returns the master.
  int MakePty(int comPort);
  void MapDevices();

  // Makes the pseudo-terminals of `link` and says how the settings name
  // it, for a machine of type `typeName` (on TCP listening at `tcpPort` of
  // MachineHost(), tcp_machine.h); *master is the end of the pair the
  // machine talks on (-1 on TCP). A TCP machine is served on port
  // `tcpPortNumber`.
  LinkSettings SetUpLink(Link link, const std::string& typeName, int tcpPort, int* master, int16_t tcpPortNumber = 7);
  // Opens the serial lines `link` uses, once the server is loaded.
  bool OpenLinkLines(Link link);

  // Creates the server, registers the dialogues and loads the settings;
  // false when the load ended the program.
  bool Load();
  // The dialogues a test's server runs; the default is the Burny-shaped
  // test dialogue for machine type 1.
  virtual void RegisterDialogues(DncServer& server);
  // Moves the clock on in steps of `stepMs`, letting ready descriptors run
  // between steps.
  void Step(int ms, int stepMs = 10);
  // Steps until `done` or about `limitMs` of loop time.
  bool StepUntil(const std::function<bool()>& done, int limitMs = 20000, int stepMs = 10);
  // Bytes from a pty master until `count` arrived (or 2000 steps passed).
  std::string ReadPeer(int fd, size_t count);
  void WritePeer(int fd, const std::string& bytes);
  std::string DrainPeer(int fd);

  testing::ScratchInstall dir_;
  TestClock clock_{kFixtureStart};
  PollLoop loop_;
  RecordingHost host_;
  std::unique_ptr<DncServer> server_;
  std::map<int, std::string> devices_;
  std::vector<int> masters_;
};

}  // namespace korv::dnctest
