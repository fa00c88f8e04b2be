#pragma once
// The one fake of the message sink (platform/win/message_sink.h) that every
// test installs where the code under test shows or asks something: it
// records every box, warning and beep and answers each box from a script.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/message_sink.h"

namespace korv::testing {

struct SinkBox {
  std::string text;
  std::string caption;
  unsigned style = 0;
};

// Records every box and answers it with the next scripted answer; with
// none left, with `unscripted` when it is set (FailUnscripted makes an
// unexpected box fail the test), otherwise with `answer`. Warnings and
// beeps are recorded apart and take no answer.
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
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  void Beep() override { ++beeps; }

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
  std::vector<std::string> warnings;
  int beeps = 0;
};

}  // namespace korv::testing
