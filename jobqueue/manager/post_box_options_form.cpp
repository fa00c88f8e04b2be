#include "jobqueue/manager/post_box_options_form.h"

#include "jobqueue/manager/main_form.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime/number_text.h"
#include "platform/profile/profile.h"

namespace korv {

FrmPostBoxOptions::FrmPostBoxOptions(JobQueueApp& app, FrmJobQueue& main)
    : Form("frmPostBoxOptions"), app_(app), main_(main) {
  SetCaption("Post Box Options");
  SetFixedBorder(true);
  Move(0, 0, 4800, 2700);
  lblExplain.SetCaption(
      "Set the Check Interval to a period in minutes. Every time this period elapses the post box area is checked "
      "for any new entries to be added to the job queue.");
  lblExplain.Move(120, 120, 4400, 900);
  lblInterval.SetCaption("Check Interval:");
  lblInterval.Move(120, 1180, 1400, 255);
  txtCheckInterval.Move(1600, 1120, 900, 315);
  cmdOK.SetCaption("&OK");
  cmdOK.SetDefault(true);
  cmdOK.Move(1200, 1700, 1200, 375);
  cmdCancel.SetCaption("&Cancel");
  cmdCancel.Cancel = true;
  cmdCancel.Move(2600, 1700, 1200, 375);
  cmdOK.OnClick = [this] {
    const std::string text = txtCheckInterval.Text();
    double value = Val(text);
    if (text.size() < 4 && value >= 1) {
      app_.settings.checkInterval = static_cast<int>(value);
      WritePrivateProfileString("PostBox", "CheckInterval", std::to_string(app_.settings.checkInterval),
                                app_.settings.file);
      main_.UpdateTimer.SetEnabled(false);
      main_.UpdateTimer.SetEnabled(true);
      Hide();
    } else {
      Beep();
    }
  };
  cmdCancel.OnClick = [this] { Hide(); };
}

}  // namespace korv
