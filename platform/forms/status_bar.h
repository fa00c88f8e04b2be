#pragma once
// The status bar: a strip docked at the bottom of its form, split into
// panels (numbered from 1) that show texts, or one simple text across the
// whole width.
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace korv {

class StatusBar : public Control {
 public:
  StatusBar(Form& form, std::string name);
  // Adds a panel of that width (twips; the last panel takes what is left).
  int AddPanel(double width = 1440, const std::string& text = std::string());
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  std::string PanelText(int panel) const;
  void SetPanelText(int panel, const std::string& text);
  bool CanTakeFocus() const override { return false; }
  void FormResized() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;

 private:
  struct Panel {
    double width;
    std::string text;
  };
  void Paint();
  void Invalidate();
  std::vector<Panel> panels_;
};

// The up-down spin buttons: a click on the upper half raises OnSpinUp, on
// the lower half OnSpinDown; the Up and Down keys do the same.
class SpinButton : public Control {
 public:
  using Control::Control;
  FormEvent OnSpinUp;
  FormEvent OnSpinDown;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) override;

 protected:
  HWND MakeWindow(HWND formWindow, const RECT& rect) override;
  LRESULT OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
};

}  // namespace korv
