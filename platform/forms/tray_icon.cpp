#include "platform/forms/tray_icon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QSystemTrayIcon>

#include <algorithm>

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/text/cp1252.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

int& TrayOverride() {
  static int value = -1;  // -1: ask the desktop
  return value;
}

}  // namespace

bool NotificationAreaAvailable() {
  if (TrayOverride() >= 0) return TrayOverride() == 1;
  EnsureForms();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void SetNotificationAreaForTest(bool available) { TrayOverride() = available ? 1 : 0; }

// The desktop's icon, when the desktop has a notification area.
struct TrayIcon::Host {
  QSystemTrayIcon icon;
  // The program's picture; a stock one when it has none the toolkit can
  // show, so the entry is never blank.
  void ShowPicture(HICON picture) {
    QImage image = picture ? IconImage(picture) : QImage();
    icon.setIcon(image.isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                                : QIcon(QPixmap::fromImage(image)));
  }
};

TrayIcon::TrayIcon(Form& form) : form_(form) { EnsureForms(); }

TrayIcon::~TrayIcon() { Remove(); }

void TrayIcon::Show(HICON icon, const std::string& name, const std::string& tip) {
  icon_ = icon;
  iconName_ = name;
  tip_ = tip;
  if (!shown_) {
    shown_ = true;
    FormsRt().trayIcons.push_back(this);
  }
  if (!host_ && TrayOverride() < 0 && QSystemTrayIcon::isSystemTrayAvailable()) {
    host_ = std::make_unique<Host>();
    QObject::connect(&host_->icon, &QSystemTrayIcon::activated, &host_->icon,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Trigger) Notify(kTrayLeftUp);
                       if (reason == QSystemTrayIcon::DoubleClick) Notify(kTrayLeftDoubleClick);
                       if (reason == QSystemTrayIcon::Context) Notify(kTrayRightUp);
                     });
    host_->ShowPicture(icon_);
    host_->icon.show();
  } else if (host_) {
    host_->ShowPicture(icon_);
  }
  if (host_) host_->icon.setToolTip(QString::fromStdString(Cp1252ToUtf8(tip_)));
}

void TrayIcon::SetIcon(HICON icon, const std::string& name) {
  icon_ = icon;
  iconName_ = name;
  if (host_) host_->ShowPicture(icon_);
}

void TrayIcon::SetTip(const std::string& tip) {
  tip_ = tip;
  if (host_) host_->icon.setToolTip(QString::fromStdString(Cp1252ToUtf8(tip_)));
}

void TrayIcon::Remove() {
  host_.reset();
  if (!shown_) return;
  shown_ = false;
  auto& icons = FormsRt().trayIcons;
  icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
}

void TrayIcon::Notify(int message) {
  if (!shown_ || !form_.Loaded()) return;
  if (form_.OnMouseMove) form_.OnMouseMove(0, 0, static_cast<double>(message) * kTwipsPerPixel, 0);
}

}  // namespace korv
