#pragma once
// Places a form on the screen before it is shown: centred when both offsets
// are 0, otherwise with its top-left corner at the screen's centre moved by
// the offsets. Positions are in the form's units (twips); a form larger
// than the screen gets a negative left or top.
namespace korv {

class Form;

void CentreForm(Form& form, double topOffset = 0, double leftOffset = 0);

}  // namespace korv
