/*
 * Lays out a small fixed-size progress window with a queue row and a job row, leaving both value
 * labels without a caption for its user to fill in.
 */
#include "jobqueue/manager/conversion_form.h"

namespace korv {

FrmConversion::FrmConversion() : Form("frmConversion") {
  SetCaption("JOBQUEUE CONVERSION");
  SetFixedBorder(true);
  Move(0, 0, 4800, 1800);
  fraProgress.SetCaption("Progress");
  fraProgress.Move(120, 120, 4400, 1100);
  lblQueueCaption.SetCaption("Current Queue:");
  lblQueueCaption.Move(120, 300, 1400, 255);
  lblCurrentQueue.Move(1600, 300, 2600, 255);
  lblJobCaption.SetCaption("Current Job:");
  lblJobCaption.Move(120, 660, 1400, 255);
  lblCurrentJob.Move(1600, 660, 2600, 255);
}

}  // namespace korv
