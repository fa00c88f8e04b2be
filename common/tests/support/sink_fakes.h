#pragma once
// The fakes of the CAD programs' message box and status sinks
// (common/model/services.h) that every test of the model, the commands, the
// importers and the fuzz targets installs in its program context: one
// records every box and answers from a script, the other records what the
// status line was told.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/model/services.h"

namespace korv::testing {

struct SinkBox {
  std::string text;
  std::string caption;
  unsigned style = 0;
};

// Records every box and answers it with the next scripted answer; with
// none left, with `unscripted` when it is set (FailUnscripted makes an
// unexpected box fail the test), otherwise with `answer`.
class ScriptedMessageSink : public MessageSink {
 public:
  explicit ScriptedMessageSink(int answerWhenUnscripted = 1) : answer(answerWhenUnscripted) {}

  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    boxes.push_back({text, caption, style});
    if (onShow) onShow();
    if (!answers.empty()) {
      const int next = answers.front();
      answers.pop_front();
      return next;
    }
    return unscripted ? unscripted(boxes.back()) : answer;
  }

  // From now on a box with no scripted answer left fails the test; it is
  // answered with `answerAfterFailure`.
  void FailUnscripted(int answerAfterFailure) {
    unscripted = [answerAfterFailure](const SinkBox& box) {
      ADD_FAILURE() << "unexpected message box: " << box.text;
      return answerAfterFailure;
    };
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const SinkBox& box : boxes) out.push_back(box.text);
    return out;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (const SinkBox& box : boxes) out.push_back(box.caption);
    return out;
  }
  std::vector<unsigned> Styles() const {
    std::vector<unsigned> out;
    for (const SinkBox& box : boxes) out.push_back(box.style);
    return out;
  }
  // "caption<separator>text" of each box.
  std::vector<std::string> CaptionsAndTexts(const std::string& separator) const {
    std::vector<std::string> out;
    for (const SinkBox& box : boxes) out.push_back(box.caption + separator + box.text);
    return out;
  }

  std::vector<SinkBox> boxes;
  std::deque<int> answers;
  int answer;
  std::function<int(const SinkBox&)> unscripted;
  std::function<void()> onShow;  // called as each box shows, before it is answered
};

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
