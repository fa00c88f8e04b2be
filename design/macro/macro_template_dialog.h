#pragma once
// The MACROTEMPLATE dialog: one row of label and calculating edit per
// template field, grown from the template's single row; titled with the
// macro's name, with its description on the status window while it is
// open. OK reads every field (an empty one keeps the dialog open with the
// focus there); Cancel runs nothing.
#include "design/macro/gtl_macro.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr char kMacroTemplateName[] = "MACROTEMPLATE";
inline constexpr int kTemplateFirstLabel = 301;
inline constexpr int kTemplateFirstEdit = 184;
// Space between two rows, in pixels.
inline constexpr int kTemplateRowGap = 4;
// Longest field text read.
inline constexpr int kTemplateFieldSize = 260;
inline constexpr char kCalcEditClassName[] = "Orvane_CalcEdit";

LRESULT MacroTemplateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The design program's template asker: runs the dialog over the owner.
class MacroTemplateDialog : public MacroTemplateAsker {
 public:
  int AskTemplateValues(HWND owner, GtlMacro& macro) override;
};

}  // namespace korv
