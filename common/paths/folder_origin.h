#pragma once
// Where a design's drive and folder came from when the user did not choose
// them: the design folder the user settings hold. A design file that cannot
// be written there is told with it, so that a workstation whose settings
// still name a drive the installation's data has left is recognised, and
// the user knows where to choose another.
#include <string>
#include <string_view>

namespace korv {

// "The design folder c: parts comes from the user settings
// n:\nest\network\user1\nestuser.ini; this installation's home drive is n:.
// Choose the drive and folder in File/Save As." The home drive is named only
// where it differs from the design's drive.
std::string DesignFolderOriginText(std::string_view drive, std::string_view folder);

}  // namespace korv
