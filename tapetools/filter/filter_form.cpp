#include "tapetools/filter/filter_form.h"

#include <iostream>

#include "formshared/centre_form.h"
#include "platform/forms/app.h"
#include "tapetools/filter/filter_job.h"
#include "tapetools/filter/filter_program.h"

namespace korv {

FrmFilter::FrmFilter() : Form("frmFilter") {
  SetCaption("Vorn Filter");
  SetFixedBorder(true);
  Move(0, 0, 6600, 3900);
  fraAbout.SetCaption("About");
  fraAbout.Move(120, 60, 6240, 960);
  lblFilterTypeCaption.SetCaption("Filter Type:");
  lblFilterTypeCaption.Move(120, 270, 1200, 255);
  lblFilterType.Move(1380, 270, 4740, 255);
  lblVersionCaption.SetCaption("Version:");
  lblVersionCaption.Move(120, 570, 1200, 255);
  lblFilterVersion.Move(1380, 570, 4740, 255);
  fraParameters.SetCaption("Parameters");
  fraParameters.Move(120, 1080, 6240, 1260);
  lblInputCaption.SetCaption("Input File:");
  lblInputCaption.Move(120, 270, 1200, 255);
  lblInputFile.Move(1380, 270, 4740, 255);
  lblOutputCaption.SetCaption("Output File:");
  lblOutputCaption.Move(120, 570, 1200, 255);
  lblOutputFile.Move(1380, 570, 4740, 255);
  lblOptionsCaption.SetCaption("Options:");
  lblOptionsCaption.Move(120, 870, 1200, 255);
  lblOptions.Move(1380, 870, 4740, 255);
  cmdTerminate.SetCaption("Terminate");
  cmdTerminate.Move(5160, 2460, 1200, 375);
  cmdTerminate.OnClick = [this] { terminatePressed_ = true; };
}

void FrmFilter::ShowInfo(const FilterJob& job) {
  lblFilterType.SetCaption(job.title);
  lblFilterVersion.SetCaption(job.version);
  lblInputFile.SetCaption(job.options.Get('I'));
  lblOutputFile.SetCaption(job.options.Get('O'));
  lblOptions.SetCaption(FilterOptionsText(job.options));
}

bool FrmFilter::LineRead() {
  if (OnLine) OnLine();
  DoEvents();
  return !terminatePressed_;
}

int RunFilterWithWindow(const std::vector<std::string>& args, FrmFilter& form) {
  CentreForm(form);
  form.Show();
  DoEvents();
  FilterWindowHooks hooks;
  hooks.showInfo = [&form](const FilterJob& job) { form.ShowInfo(job); };
  hooks.lineRead = [&form] { return form.LineRead(); };
  int code = ParseFilterCommandLine(args, std::cerr, &hooks);
  form.Unload();
  return code;
}

}  // namespace korv
