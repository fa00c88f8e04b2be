#pragma once
// Inside the layer: the state behind the scripted answers of test_hooks.h.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/print.h"
#include "platform/win/test_hooks.h"

namespace korv {

struct PrintAnswer {
  bool confirm = false;
  std::uint32_t flags = 0;
  std::string pdfPath;
  std::optional<DEVMODE> page;  // the page the user sets up; none leaves it as the dialog opened
};

struct FileAnswer {
  bool confirm = false;
  std::string winPath;
  UINT filterIndex = 0;  // the file type the user picks; 0 keeps the offered one
};

struct BoxAnswer {
  int answer = 0;
  std::function<void()> whileShown;  // run while the box is up, before it is answered
};

struct UiScript {
  std::deque<FileAnswer> fileAnswers;
  std::deque<PrintAnswer> printAnswers;
  bool active = false;
  std::deque<BoxAnswer> boxAnswers;
  std::deque<UINT> popupChoices;
  std::vector<ShownMessageBox> shown;
  std::vector<ShownFileDialog> fileDialogs;
  std::vector<std::string> failures;
  std::map<std::string, std::deque<std::function<void(HWND)>>> dialogDrivers;  // by upper-case template name
};

UiScript& Script();
// The driver for a dialog of that template, or an empty function.
std::function<void(HWND)> TakeDialogDriver(const std::string& templateName);

}  // namespace korv
