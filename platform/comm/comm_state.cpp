#include "platform/comm/comm_state.h"

#include <cctype>
#include <vector>

#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {

namespace {

const int kBaudRates[] = {50,     75,     110,    134,    150,    200,     300,     600,     1200,
                          1800,   2400,   4800,   9600,   19200,  38400,   57600,   115200,  230400,
                          460800, 500000, 576000, 921600, 1000000, 1152000, 1500000, 2000000};

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool ParseUnsigned(const std::string& s, int* value) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

bool ParseBaud(const std::string& text, bool allowShort, DCB* dcb, std::string* error) {
  int baud = 0;
  if (!ParseUnsigned(text, &baud)) return Fail(error, "invalid baud rate '" + text + "'");
  // The old mode syntax lets the first two digits stand for the rate.
  if (allowShort) {
    static const int kShort[][2] = {{11, 110},  {15, 150},  {30, 300},  {60, 600},  {12, 1200},
                                    {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200}};
    for (const auto& pair : kShort) {
      if (baud == pair[0]) baud = pair[1];
    }
  }
  if (!IsSupportedBaudRate(baud)) return Fail(error, "unsupported baud rate '" + text + "'");
  dcb->BaudRate = baud;
  return true;
}

bool ParseParity(const std::string& text, DCB* dcb, std::string* error) {
  std::string p = LowerAnsi(text);
  if (p == "n") dcb->Parity = kNoParity;
  else if (p == "o") dcb->Parity = kOddParity;
  else if (p == "e") dcb->Parity = kEvenParity;
  else if (p == "m") dcb->Parity = kMarkParity;
  else if (p == "s") dcb->Parity = kSpaceParity;
  else return Fail(error, "invalid parity '" + text + "'");
  return true;
}

bool ParseDataBits(const std::string& text, DCB* dcb, std::string* error) {
  int bits = 0;
  if (!ParseUnsigned(text, &bits) || bits < 5 || bits > 8) return Fail(error, "invalid data bits '" + text + "'");
  dcb->ByteSize = bits;
  return true;
}

bool ParseStopBits(const std::string& text, DCB* dcb, std::string* error) {
  if (text == "1") dcb->StopBits = kOneStopBit;
  else if (text == "1.5") dcb->StopBits = kOne5StopBits;
  else if (text == "2") dcb->StopBits = kTwoStopBits;
  else return Fail(error, "invalid stop bits '" + text + "'");
  return true;
}

// A UART sends one and a half stop bits only with five data bits, and two
// stop bits never with five.
bool CheckStopBits(const DCB& dcb, std::string* error) {
  if (dcb.StopBits == kOne5StopBits && dcb.ByteSize != 5) return Fail(error, "1.5 stop bits need 5 data bits");
  if (dcb.StopBits == kTwoStopBits && dcb.ByteSize == 5) return Fail(error, "2 stop bits cannot go with 5 data bits");
  return true;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    const std::string_view part =
        std::string_view(text).substr(start, at == std::string::npos ? std::string::npos : at - start);
    parts.emplace_back(TrimBlanks(part, kSpacesAndTabs));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

bool ParseOnOff(const std::string& value, bool* on) {
  std::string v = LowerAnsi(value);
  if (v == "on") *on = true;
  else if (v == "off") *on = false;
  else return false;
  return true;
}

bool ParseKeywordForm(const std::string& text, DCB* dcb, std::string* error) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  for (const std::string& word : words) {
    size_t eq = word.find('=');
    if (eq == std::string::npos) return Fail(error, "expected key=value, found '" + word + "'");
    std::string key = LowerAnsi(word.substr(0, eq));
    std::string value = word.substr(eq + 1);
    bool on = false;
    if (key == "baud") {
      if (!ParseBaud(value, true, dcb, error)) return false;
    } else if (key == "parity") {
      if (!ParseParity(value, dcb, error)) return false;
    } else if (key == "data") {
      if (!ParseDataBits(value, dcb, error)) return false;
    } else if (key == "stop") {
      if (!ParseStopBits(value, dcb, error)) return false;
    } else if (key == "xon") {
      if (!ParseOnOff(value, &on)) return Fail(error, "invalid xon value '" + value + "'");
      dcb->fOutX = dcb->fInX = on;
    } else if (key == "octs") {
      if (!ParseOnOff(value, &on)) return Fail(error, "invalid octs value '" + value + "'");
      dcb->fOutxCtsFlow = on;
    } else if (key == "rts") {
      std::string v = LowerAnsi(value);
      if (v == "on") dcb->fRtsControl = kRtsControlEnable;
      else if (v == "off") dcb->fRtsControl = kRtsControlDisable;
      else if (v == "hs") dcb->fRtsControl = kRtsControlHandshake;
      else return Fail(error, "invalid rts value '" + value + "'");
    } else if (key == "dtr") {
      if (!ParseOnOff(value, &on)) return Fail(error, "invalid dtr value '" + value + "'");
      dcb->fDtrEnable = on;
    } else {
      return Fail(error, "unknown setting '" + key + "'");
    }
  }
  return true;
}

bool ParseCommaForm(const std::string& text, DCB* dcb, std::string* error) {
  std::vector<std::string> fields = Split(text, ',');
  if (fields.size() > 5) return Fail(error, "too many fields in '" + text + "'");
  if (fields[0].empty()) return Fail(error, "baud rate missing");
  if (!ParseBaud(fields[0], true, dcb, error)) return false;
  if (fields.size() > 1 && !fields[1].empty() && !ParseParity(fields[1], dcb, error)) return false;
  if (fields.size() > 2 && !fields[2].empty() && !ParseDataBits(fields[2], dcb, error)) return false;
  if (fields.size() > 3 && !fields[3].empty() && !ParseStopBits(fields[3], dcb, error)) return false;
  if (fields.size() > 4) {
    std::string flow = LowerAnsi(fields[4]);
    if (flow == "x") {
      dcb->fOutX = dcb->fInX = true;
    } else if (flow == "p") {
      dcb->fOutxCtsFlow = true;
      dcb->fRtsControl = kRtsControlHandshake;
    } else if (!flow.empty()) {
      return Fail(error, "invalid flow control '" + fields[4] + "'");
    }
  }
  return true;
}

}  // namespace

bool IsSupportedBaudRate(int baud) {
  for (int rate : kBaudRates) {
    if (rate == baud) return true;
  }
  return false;
}

bool BuildCommDCB(const std::string& text, DCB* dcb, std::string* error, int* port) {
  std::string rest(TrimBlanks(text, kSpacesAndTabs));
  if (rest.empty()) return Fail(error, "empty settings text");
  // Flow control is off unless the text switches it on.
  dcb->fOutX = dcb->fInX = false;
  dcb->fOutxCtsFlow = false;
  dcb->fRtsControl = kRtsControlEnable;

  if (rest.size() > 3 && LowerAnsi(rest.substr(0, 3)) == "com") {
    size_t digits = 3;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    int number = 0;
    if (digits == 3 || !ParseUnsigned(rest.substr(3, digits - 3), &number) || number < 1 || number > 255) {
      return Fail(error, "invalid port in '" + text + "'");
    }
    rest = rest.substr(digits);
    if (!rest.empty() && rest[0] == ':') rest = rest.substr(1);
    rest = std::string(TrimBlanks(rest, kSpacesAndTabs));
    if (rest.empty()) return Fail(error, "no settings after the port in '" + text + "'");
    if (port) *port = number;
  }

  bool ok = rest.find('=') != std::string::npos ? ParseKeywordForm(rest, dcb, error) : ParseCommaForm(rest, dcb, error);
  return ok && CheckStopBits(*dcb, error);
}

std::string FormatControlSettings(const DCB& dcb) {
  static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
  std::string text = std::to_string(dcb.BaudRate) + ",";
  text += kParity[dcb.Parity >= 0 && dcb.Parity <= 4 ? dcb.Parity : 0];
  text += "," + std::to_string(dcb.ByteSize) + ",";
  text += dcb.StopBits == kOne5StopBits ? "1.5" : dcb.StopBits == kTwoStopBits ? "2" : "1";
  return text;
}

}  // namespace korv
