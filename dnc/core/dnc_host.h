#pragma once
// What the DNC server core shows and asks goes through this interface: the
// server program fills it from its main window and status window, tests
// use a recorder. Every method has a quiet default, so a host implements
// only what it shows.
#include <cstdint>
#include <string>

#include "formshared/message_sink.h"

namespace korv {

// Message box styles and answers beyond the shared ones, with the values
// of the message box API.
enum DncBoxStyle : unsigned {
  kDncBoxRetryCancel = 0x5,
  kDncBoxIconCritical = 0x10,
  kDncBoxIconQuestion = 0x20,
};
enum DncBoxAnswer : int { kDncAnswerCancel = 2 };

// The modem signals shown per serial line.
enum class LineSignal { kCD, kCTS, kDSR };

class DncServerHost : public MessageSink {
 public:
  // Message boxes: the default presses the first button (OK, Retry, Yes).
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;

  // Main window fields.
  virtual void ShowStatus(const std::string& text) { (void)text; }        // status line
  virtual void ShowInput(const std::string& text) { (void)text; }         // input being recognised
  virtual void ShowOutput(const std::string& text) { (void)text; }        // output last sent
  virtual void ShowMachineName(const std::string& name) { (void)name; }   // machine of the last input
  virtual void ShowRemoteAddress(const std::string& ip) { (void)ip; }     // address of the last TCP data
  virtual void ShowLineSignal(int line, LineSignal signal, bool up) { (void)line, (void)signal, (void)up; }
  // Title, port summary and notification icon, from the server's state.
  virtual void ShowActivePorts() {}
  // A port became active (buttons of a busy server) or the last one left.
  virtual void PortActivated(int16_t port) { (void)port; }
  virtual void AllPortsIdle() {}

  // Status window: the rows of the multiplexer lists and the twin lines'
  // activity labels.
  virtual void ClearMultiplexerList(int line) { (void)line; }
  virtual void AddMultiplexerRow(int line, const std::string& row) { (void)line, (void)row; }
  virtual void SetMultiplexerRow(int line, int index, const std::string& row) { (void)line, (void)index, (void)row; }
  virtual void ShowLineActivity(int line, const std::string& text) { (void)line, (void)text; }
  // The captions of a line's port panel; `visible` false hides the panel
  // (and `multiplexerVisible` the line's multiplexer list).
  virtual void ShowLinePanel(int line, bool visible, bool multiplexerVisible) {
    (void)line, (void)visible, (void)multiplexerVisible;
  }
  virtual void SetLineSettingsCaption(int line, const std::string& text) { (void)line, (void)text; }
  virtual void SetLineMachineCaption(int line, const std::string& text) { (void)line, (void)text; }
  virtual void SetLineModeCaption(int line, const std::string& text) { (void)line, (void)text; }
  // Machine ports of the installation, for the available-ports caption.
  virtual void SetAvailablePorts(int count) { (void)count; }
  // The AVL directory type of the job entry editor.
  virtual void EnableAvlOption(bool enabled) { (void)enabled; }
  // The server must end (a fatal configuration or a Cancel that ends it).
  virtual void EndProgram() {}
};

}  // namespace korv
