#pragma once
// The File menu's work on the one current design: New, Open and the recent
// files, Save, Save As, Print, the window title that tells which design is
// open and whether it changed, and the heading of a printed page.
#include <string>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr const char kOpenDesignTitle[] = "Open Design";
inline constexpr const char kSaveDesignTitle[] = "Save Design";
inline constexpr const char kDesignPattern[] = "*.des";
inline constexpr const char kDesignFileHeading[] = "Design File: %s%s\\%s";
inline constexpr const char kUntitledDesignHeading[] = "Design File: <UNTITLED>";
inline constexpr int kDatabaseClearedPrompt = 1055;

int NewDesign(HWND window, DesignDatabase& design);
// The design current afterwards: the one opened, or the old one when
// nothing was opened.
DesignDatabase& OpenDesign(HWND window, DesignDatabase& current);
int SaveDesign(HWND window, DesignDatabase& design);
int SaveDesignAs(HWND window, DesignDatabase& design);
int PrintDesign(HWND window, DesignDatabase& design);
void SetWindowTitle(HWND window, const DesignDatabase& design);
// The title SetWindowTitle gives a design.
std::string DesignWindowTitle(const DesignDatabase& design, bool minimised);
void PrintPageHeader(HDC dc, const DesignDatabase& design, int headingId);
// "DD/MM/YY - HH:MM:SS  " of the page header for the local time now.
std::string PageHeaderDateTime();

// Loads a named design file into a new document and makes it current,
// reporting a file that cannot be read; the old design stays current then.
// True when the new design became current.
bool LoadDesignAsCurrent(HWND window, const std::string& drive, const std::string& directory,
                         const std::string& name);

}  // namespace korv
