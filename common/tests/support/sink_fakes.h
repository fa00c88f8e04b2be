#pragma once
// The fakes of the CAD programs' sinks that every test of the model, the
// commands, the importers and the fuzz targets installs in its program
// context: the message sink's one scripted fake, and a recorder of what the
// status line (common/model/services.h) was told.
#include <string>
#include <vector>

#include "common/model/services.h"
#include "platform/testing/scripted_message_sink.h"

namespace korv::testing {

// Records the status line's prompts, errors, wait cursor and free texts.
class RecordingStatusSink : public StatusSink {
 public:
  void ShowPrompt(int id) override { prompts.push_back(id); }
  void ShowError(int id) override { errors.push_back(id); }
  void SetWaitCursor(bool on) override { waits.push_back(on); }
  void ShowStatusText(const std::string& text) override { texts.push_back(text); }
  int LastError() const { return errors.empty() ? 0 : errors.back(); }
  // The errors shown, without the 0s that clear the line.
  std::vector<int> ErrorsShown() const {
    std::vector<int> out;
    for (int id : errors) {
      if (id != 0) out.push_back(id);
    }
    return out;
  }

  std::vector<int> prompts;
  std::vector<int> errors;
  std::vector<bool> waits;
  std::vector<std::string> texts;
};

}  // namespace korv::testing
