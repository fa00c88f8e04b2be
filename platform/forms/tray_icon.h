#pragma once
// The program's icon in the notification area of the task bar. Its mouse
// messages reach the form given at construction as MouseMove events whose
// X, in pixels, is the message: 512 a move, 514 the left button released,
// 515 a left double click, 517 the right button released.
#include <memory>
#include <string>

#include "platform/win/win_types.h"

namespace korv {

class Form;

inline constexpr int kTrayMouseMove = 512;
inline constexpr int kTrayLeftUp = 514;
inline constexpr int kTrayLeftDoubleClick = 515;
inline constexpr int kTrayRightUp = 517;

// Whether the desktop has a notification area. Without one a program keeps
// its windows reachable: minimising never hides a window.
bool NotificationAreaAvailable();
// Tests stand in for a desktop with a notification area.
void SetNotificationAreaForTest(bool available);

class TrayIcon {
 public:
  explicit TrayIcon(Form& form);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Puts the icon in the notification area, or changes it when it is
  // there. `name` tells the pictures apart (tests read it).
  void Show(HICON icon, const std::string& name, const std::string& tip);
  void SetIcon(HICON icon, const std::string& name);
  void SetTip(const std::string& tip);
  void Remove();
  bool Shown() const { return shown_; }
  const std::string& IconName() const { return iconName_; }
  const std::string& Tip() const { return tip_; }

  // A mouse message of the icon, as the user's mouse makes it.
  void Notify(int message);

 private:
  struct Host;
  Form& form_;
  bool shown_ = false;
  HICON icon_ = nullptr;
  std::string iconName_;
  std::string tip_;
  std::unique_ptr<Host> host_;
};

}  // namespace korv
