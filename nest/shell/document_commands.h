#pragma once
// The Nest menu's work on the program's document: New (name, then plate),
// Open and the recent nests, Save, Save As, Print, Plate Size with the New
// Nest dialog, the window title that names the open nest, and the steps
// that follow every nest read.
#include <string>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kNewNestTitle[] = "New Nest";
inline constexpr const char kOpenNestTitle[] = "Open Nest";
inline constexpr const char kSaveNestTitle[] = "Save Nest";
inline constexpr const char kNestPattern[] = "*.nst";
inline constexpr const char kNewNestStatus[] = "New nest - %s";
inline constexpr const char kOpenedNestStatus[] = "Opened nest - %s";
inline constexpr const char kSavedNestStatus[] = "%s saved";
inline constexpr const char kNewNestTemplate[] = "NEWNEST";
inline constexpr int kNewNestCaption = 30060;
inline constexpr int kNestPrintHeading = 30390;
inline constexpr int kPlateSizePrompt = 1555;

// Controls of NEWNEST.
inline constexpr int kNewNestX = 157;
inline constexpr int kNewNestY = 158;
inline constexpr int kNewNestPlateType = 188;
inline constexpr int kAdjustLeft = 198;
inline constexpr int kAdjustRight = 199;
inline constexpr int kAdjustTop = 250;
inline constexpr int kAdjustBottom = 251;

// The nest header made, or none (cancelled).
Element* NewNest(HWND window, DesignDatabase& document);
// The document current afterwards; the recent-file index is the shell's.
DesignDatabase& OpenNest(HWND window, DesignDatabase& current);
int SaveNest(HWND window, DesignDatabase& document);
int SaveNestAs(HWND window, DesignDatabase& document);
// Save As telling a cancelled dialog (*cancelled set) from a failed write.
int SaveNestAsAsking(HWND window, DesignDatabase& document, bool* cancelled);
int PrintNest(HWND window, DesignDatabase& document);
int PlateSizeCommand(HWND window, DesignDatabase& document);
// NEWNEST on the document's nest: 1 OK, 0 Cancel.
int RunNewNestDialog(HWND window, DesignDatabase& document);
LRESULT NewNestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void SetNestWindowTitle(HWND window, const DesignDatabase& document);
// The title SetNestWindowTitle gives.
std::string NestWindowTitle(const DesignDatabase& document, bool minimised);

// What follows every nest read (command line, Open, a recent nest): the
// nest's process, its kerf, the full clearance check, the recent list.
void FinishNestRead(HWND window, DesignDatabase& document, Element* header);
// Reads the nest the header of a new document names and makes that
// document current; the old one stays current when the read fails.
bool LoadNestAsCurrent(HWND owner, const std::string& drive, const std::string& directory,
                       const std::string& name);

}  // namespace korv
