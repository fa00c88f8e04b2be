#pragma once
// The three settings groups of both CAD programs: `SystemSettings` from the
// configuration file in the Windows directory, `SiteSettings` from the
// system settings file nest.ini, and `UserSettings` from the user's
// nestuser.ini. They are read once at start-up (`ReadConfiguration`) and the
// communication keys and the user settings the program changed are written
// back once at exit (`WriteConfiguration`); nothing re-reads them in between.
//
// Paths are kept as the programs spell them (drive, root, folders with
// back-slashes); `HostPathFor` turns one into the host file it names.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comm/comm_state.h"
#include "platform/fs/data_tree_path.h"
#include "platform/profile/profile.h"
#include "platform/win/win_types.h"
#include "tables/nest_option_keys.h"
#include "tables/nest_option_value.h"

namespace korv {

// The configuration file (only read), with its older name as fallback.
inline constexpr const char* kConfigurationFileName = "dedever32.ini";
inline constexpr const char* kOldConfigurationFileName = "zovazer.ini";

struct SystemSettings {
  std::string NestHomeDrive = "c:";
  std::string NestRootDir = kDefaultTreeRoot;
  std::string VodoZedworkRootDir = kDefaultTreeRoot;
  std::string NestExeDir = "source";
  std::string KorvalineExeName = "pellion.exe";
  std::string TrelmaceExeName = "calvory.exe";
  int Debug = 0;
  std::string CommonResourceLibrary = "Kelvane.DLL";
  std::string CommonResourceLibrary2 = "Ostrel.DLL";
  double MinOffsetArcLength = 0.25;
  std::string NetworkIniFile;  // the network settings file, default filled in
  std::string PrinterFont;
  std::string JobQueueFile;  // default filled in
  // The site keeps a job queue: something is at JobQueueFile's path. A
  // queue file the program cannot write (read-only, not a file) still
  // counts, so a post-processor offers the queue and then says why its
  // entry could not be written, rather than leaving the queue out unasked.
  bool JobQueueFileExists = false;
  std::string RemoteDrive;  // "x:" or empty when there is none
  double PlotLineWidth = 0;
  bool LowPowerPiercing = false;
  bool LowPowerCutting = false;
  bool SkeletonCutting = true;
};

// One serial line: the settings text and the device control block built
// from it, which the post-processors' serial output reads.
struct SerialLineSettings {
  std::string Settings;  // e.g. "COM1:1200,n,8,1", at most 19 characters
  DCB dcb;
};

struct SiteSettings {
  int UserNumber = 1;
  std::string UserName = "Unknown User";
  int ActiveEntities = 256;
  // [Comms] line 1 (handheld terminal), [Comms1] line 2 (paper-tape punch).
  std::array<SerialLineSettings, 2> CommLines;
  int CurrentDevice = 0;
  int GntManReadables = 0;
  int GntLeaderLen = 0;
  int GntExtraLen = 1;
  int GntTrailerLen = 0;
  int NetworkTapePunch = 0;
  std::string NetworkedPunchDeviceName;
  std::string NetworkedPunchDriver;
  std::string NetworkedPunchPort;
};

// Radio-button numbers of the two-way choices, as the option dialogs use them.
inline constexpr int kChoiceLeft = 198;
inline constexpr int kChoiceRight = 199;
inline constexpr int kChoiceTop = 250;
inline constexpr int kChoiceLower = 251;

inline constexpr int kRecentFileCount = 4;
inline constexpr size_t kRecentFileEntrySize = 160;  // bytes, terminator included

// Most recent first; an empty text is an empty slot.
using RecentFileList = std::array<std::string, kRecentFileCount>;

// Drawing colours in the order they are read and written.
enum class ColourIndex {
  Element,
  Profile,
  Component,
  LowPowerComponent,
  Set,
  SetExcluded,
  ICM,
  PostProc,
  Active,
  TooClose,
  DodgyComp,
  Background,
  ActiveTooClose,
};
inline constexpr int kColourCount = 13;

// Half-angle offsets of a cutting-direction arrow's two barbs.
struct DirectionArrowRecord {
  double size = 0;
  double angleDegrees = 0;
  double dx = 0;  // size * cos(angle * pi / 360)
  double dy = 0;  // size * sin(angle * pi / 360)
};

struct UserSettings {
  std::string CurrentDesignDrive = "c:";
  std::string CurrentDesignDir = "root";
  std::string CurrentProdDrive = "c:";
  std::string CurrentProdDir = "root";
  std::string CurrentDxfDir;
  std::string CurrentMacroDir;
  RecentFileList RecentDesignFiles;
  RecentFileList RecentNestFiles;

  double GravityField = 5;
  int DelayForMove = 1;
  int BoldPrinting = 0;
  int InitTextSize = 12;
  bool FullDrag = false;
  bool ComponentNameMark = false;

  struct {
    int LastPP = 0;
    bool ToPrinter = false, Analysis = false, ExportAnalysis = false, ToPsion = false, Verify = false;
    int Start = kChoiceRight;
  } PostProcess;

  struct {
    int LastPP = 1;
    int Optimisation = 0;
    bool ToPrinter = false, PrintOutput = false, ToJobqueue = true, ToPsion = false;
  } DrillPostProcess;

  // The options the system manager edits too start from what their missing
  // keys read as (tables/nest_option_keys.h).
  struct {
    double Clearance = 10;
    bool TracePlateOutline = tables::NestOptionDefault(tables::kTracePlateOutlineKey) != 0;
    bool PrePiercingEnabled = tables::NestOptionDefault(tables::kPrePiercingEnabledKey) != 0;
    double PrePiercingThickness = tables::NestOptionDefault(tables::kPrePiercingThicknessKey);
    bool AllowKerfProg = tables::NestOptionDefault(tables::kAllowKerfProgKey) != 0;
    bool NestCheck = tables::NestOptionDefault(tables::kNestCheckKey) != 0;
    bool HoldDragRestrict = false;
  } Nest;

  struct {
    bool RectDatum = false, SlotDatum = false;
  } StandardMacros;

  struct {
    int Vertical = kChoiceTop;
    int Horizontal = kChoiceRight;
  } PlateAdjust;

  struct {
    double LeaderOffset = 10;
    double LeaderExtension = 10;
    int TextSize = 15;
    double ArrowSize = 10;
    double ArrowAngle = 30;
    int NoDecPlaces = 1;
  } Dimensions;

  struct {
    double ArrowSize = 10;
    double ArrowAngle = 90;
  } Directions;
  DirectionArrowRecord DirectionArrow;

  struct {
    double FilletRadius = 5;
    double Tolerance = 0.5;
    bool SingleElementProfile = false;
  } AutoProfile;

  // Red in the low byte, then green, then blue.
  std::array<COLORREF, kColourCount> Colours = {
      0xBFBF7F, 0xFF0000, 0x000000, 0x003F7F, 0xFF0000, 0x007F00, 0x007F00,
      0x007F00, 0x0000FF, 0xFF0000, 0xFFFF00, 0xFFFFFF, 0xFF00FF,
  };

  struct {
    bool Harbisol = true;
    bool Vendrake = true;
    bool Tooltips = true;
  } Toolbar;

  struct {
    double Accuracy = 0.1;
    double SeparationGap = 10.0;
    double TextSize = 80.0;
    bool Show3D = false;
  } SDLOption;
};

// Everything `ReadConfiguration` fills, with the files it came from.
struct Configuration {
  SystemSettings system;
  SiteSettings site;
  UserSettings user;
  std::filesystem::path configurationFile;  // host path
  std::string systemSettingsFile;           // e.g. c:\nest\system\nest.ini
  std::string userSettingsFile;             // e.g. c:\nest\network\user1\nestuser.ini
  // The keys written back at exit, with their texts as the settings read
  // stood: only a key whose text differs at exit is written, so what another
  // program saved meanwhile under any other key stays.
  std::vector<ProfileKeyValue> siteKeysAsRead;
  std::vector<ProfileKeyValue> userKeysAsRead;
};

// The program-wide configuration, reached from this one place.
Configuration& ProgramConfiguration();

// Reads the three groups into ProgramConfiguration(): the system settings
// first, because they name the folders of the site and user settings files,
// then the site settings, whose user number names the user file. Each
// program keeps its own toolbar state in its own key; both keys are held,
// and the running program writes back its own when it changed: the other
// program's key is left as the file holds it.
void ReadConfiguration();
// Writes back the communication keys and the user settings the program
// changed since it read them, each file in one read-modify-write under its
// lock into the file as it is now: a key another program saved meanwhile
// keeps its value unless this program changed it too, where the last writer
// wins. False (with *error naming the first failure) when a file could not
// be written; the other file is still written.
bool WriteConfiguration(std::string* error = nullptr);

// The same on an explicit configuration, for callers that keep their own.
void ReadConfiguration(Configuration& config, const std::filesystem::path& windowsDirectory);
bool WriteConfiguration(const Configuration& config, std::string* error = nullptr);

// Host path of a file named the programs' way ("c:\nest\system\nest.ini").
std::filesystem::path HostPathFor(std::string_view programPath);

// "%s:%d,%c,%d,%g" of port, baud, parity letter, data bits and stop bits.
std::string FormatCommSettings(std::string_view port, int baud, char parity, int dataBits, float stopBits);

}  // namespace korv
