#pragma once
// The output-device dialogs both CAD programs share: the device options
// (DEVOPTIONS: Psion or GNT tape punch, leader lengths, networked punch),
// the serial communications dialog (COMMS) for one device, the printer
// choice for the networked punch, and the caption of the options dialogs'
// device check box.
#include <string>

#include "common/settings/settings.h"
#include "platform/win/win_types.h"

namespace korv {

LRESULT DeviceOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Creation parameter: the device number (0 Psion, 1 tape punch).
LRESULT CommsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ChooseNetworkedPunch(HWND owner);
// Caption of control 175 for the device; other device numbers leave it.
void SetDeviceButtonText(HWND dialog, int device);
// The same text, from the settings given.
std::string DeviceButtonText(const SiteSettings& site, int device);

// The communications dialog's radio buttons and values, both ways.
int BaudButton(int baud);  // 0 for a rate without a button
int BaudOfButton(int button);
int DataBitsButton(int bits);
int DataBitsOfButton(int button);
int StopBitsButton(int stopBits);  // kOneStopBit... to the button
float StopBitsOfButton(int button);
int ParityButton(int parity);  // kNoParity... to the button; 0 for mark and space
char ParityLetterOfButton(int button);

// Controls.
inline constexpr int kDeviceCheckBox = 175;
inline constexpr int kPsionRadio = 184;
inline constexpr int kGntRadio = 187;
inline constexpr int kManReadablesCheck = 229;
inline constexpr int kLeaderField = 301;
inline constexpr int kExtraLeaderField = 302;
inline constexpr int kTrailerField = 303;
inline constexpr int kNetworkedPunchCheck = 1071;
inline constexpr int kCommsButton = 166;
inline constexpr int kPunchSetupButton = 1070;
inline constexpr int kFirstBaudButton = 200;    // 110 to 19200: 200 to 207
inline constexpr int kFirstDataBitsButton = 210;  // 5 to 8: 210 to 213
inline constexpr int kFirstStopBitsButton = 214;  // 1, 1.5, 2: 214 to 216
inline constexpr int kFirstParityButton = 217;    // none, odd, even: 217 to 219
inline constexpr int kXonXoffButton = 220;
inline constexpr int kHardwareFlowButton = 221;
inline constexpr int kNoFlowButton = 222;
inline constexpr int kConnectorList = 223;

inline constexpr const char* kBuildCommDcbError = "Error in BuildCommDCB";

}  // namespace korv
