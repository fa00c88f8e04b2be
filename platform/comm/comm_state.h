#pragma once
// The settings of a serial line as one record (the device control block of
// the programs' serial code) and the parser of the settings texts kept in
// the settings files: "1200,n,8,1", "COM1:9600,n,8,1",
// "baud=9600 parity=N data=8 stop=1".
#include <string>

namespace korv {

enum CommParity : int { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };
enum CommStopBits : int { kOneStopBit = 0, kOne5StopBits = 1, kTwoStopBits = 2 };
enum CommRtsControl : int { kRtsControlDisable = 0, kRtsControlEnable = 1, kRtsControlHandshake = 2 };

struct DCB {
  int BaudRate = 1200;
  int ByteSize = 8;  // 5 to 8
  CommParity Parity = kNoParity;
  CommStopBits StopBits = kOneStopBit;
  // XON/XOFF on output (we stop sending on XOFF) and on input (we send XOFF
  // when our side fills up).
  bool fOutX = false;
  bool fInX = false;
  char XonChar = 17;
  char XoffChar = 19;
  // RTS/CTS hardware handshaking: output waits for CTS, RTS follows our
  // input buffer.
  bool fOutxCtsFlow = false;
  CommRtsControl fRtsControl = kRtsControlEnable;
  bool fDtrEnable = true;
};

// Fills `dcb` from a settings text. Fields the text does not name keep the
// value they had; flow control is switched off, as the programs expect
// ("otherwise leave the flow control as the settings text set it").
// A text that cannot be understood returns false with `*error` saying why;
// `dcb` then holds whatever was parsed before the fault. When the text
// begins with "COMn:", `*port` (if given) receives n, else it is left alone.
bool BuildCommDCB(const std::string& text, DCB* dcb, std::string* error = nullptr, int* port = nullptr);

// The comma form the serial control shows: "9600,N,8,1" (stop bits "1.5"
// where set).
std::string FormatControlSettings(const DCB& dcb);

// True when `baud` is a rate the serial driver can set.
bool IsSupportedBaudRate(int baud);

}  // namespace korv
