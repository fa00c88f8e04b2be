/*
 * Works out a form's new corner from the screen's size and moves the form there with its width and
 * height unchanged.
 */
#include "formshared/centre_form.h"

#include "platform/forms/app.h"
#include "platform/forms/form.h"

namespace korv {

void CentreForm(Form& form, double topOffset, double leftOffset) {
  double screenWidth = ScreenWidth();
  double screenHeight = ScreenHeight();
  double left, top;
  // One offset other than 0 is enough to place by the corner.
  if (topOffset == 0 && leftOffset == 0) {
    left = (screenWidth - form.Width()) / 2;
    top = (screenHeight - form.Height()) / 2;
  } else {
    left = screenWidth / 2 + leftOffset;
    top = screenHeight / 2 + topOffset;
  }
  form.Move(left, top, form.Width(), form.Height());
}

}  // namespace korv
