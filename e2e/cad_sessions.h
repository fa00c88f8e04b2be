#pragma once
// The two CAD programs as a user meets them: each started through its own
// start-up, offscreen, with message boxes and dialogs scripted through the
// platform's test hooks, fed mouse clicks, keys and typed coordinates, and
// closed with Alt+F4 as a user closes it. Messages run through each
// program's own loop step.
#include <string>

#include "common/model/point.h"
#include "design/shell/design_shell.h"
#include "nest/shell/nest_shell.h"
#include "platform/win/win_types.h"

namespace korv::e2e {

// What both sessions share: input as the devices send it to the program's
// main window.
class CadSession {
 public:
  virtual ~CadSession() = default;

  void Command(int id);
  void Click(const Point& world, unsigned keys = 0);
  void Drag(const Point& from, const Point& to);
  void Key(unsigned virtualKey, unsigned modifiers = 0);
  // A point typed in the Co-ordinate Entry dialog (absolute X and Y), as
  // the dialog opens when a digit is typed during a tool.
  void TypePoint(const Point& world);
  std::string Title() const;
  // Alt+F4; true when the program's window went away.
  bool CloseByUser();

  virtual HWND MainWindow() const = 0;
  virtual int Pump() = 0;

 protected:
  POINT Pixel(const Point& world) const;
};

class DesignSession : public CadSession {
 public:
  ~DesignSession() override { Stop(); }
  bool Start(const std::string& commandLine = "");
  void Stop();
  HWND MainWindow() const override { return shell_.mainWindow; }
  int Pump() override;

 private:
  DesignShell shell_;
  bool started_ = false;
};

class NestSession : public CadSession {
 public:
  ~NestSession() override { Stop(); }
  bool Start(const std::string& commandLine = "");
  void Stop();
  HWND MainWindow() const override { return shell_.mainWindow; }
  int Pump() override;

 private:
  NestShell shell_;
  bool started_ = false;
};

}  // namespace korv::e2e
