/*
 * Builds the sentence that tells the user which settings file a design's drive and folder came
 * from.
 */
#include "common/paths/folder_origin.h"

#include "common/settings/settings.h"
#include "platform/fs/win_path.h"

namespace korv {

std::string DesignFolderOriginText(std::string_view drive, std::string_view folder) {
  const Configuration& config = ProgramConfiguration();
  std::string text = "The design folder ";
  text.append(drive).append(" ").append(folder);
  text += " comes from the user settings ";
  text += config.userSettingsFile;
  const std::string& home = config.system.NestHomeDrive;
  // Only the first characters are compared, so "n:" and "n" count as one drive; an empty home
  // drive adds nothing.
  if (!home.empty() && !SameFileName(home.substr(0, 1), drive.substr(0, 1))) {
    text += "; this installation's home drive is " + home;
  }
  text += ". Choose the drive and folder in File/Save As.";
  return text;
}

}  // namespace korv
