/*
 * Sends a tape to a serial line or to a punch image file, chosen from the site settings when Open
 * runs. Open also fixes the parity mode; WriteHeader, WriteLine and Finish follow it, and text and
 * raw frames alike pass through WriteRaw, which sends nothing more after a failed write. With
 * software parity on a serial line the shared entry in site_.CommLines stays altered while the
 * device is in use. Finish only closes the device, so the entry is put back by RestoreSettings,
 * which the destructor also calls.
 */
#include "common/device/tape_device.h"

#include "common/device/software_parity.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// Frames of blank tape per inch of leader, blank stretch and trailer.
constexpr int kFramesPerInch = 10;
constexpr const char* kPunchImagePrefix = "kvx";

int ParityModeOf(const DCB& dcb) {
  switch (dcb.Parity) {
    case kOddParity:
      return kTapeParityOdd;
    case kEvenParity:
      return kTapeParityEven;
    default:
      // Mark and space parity are left to the line itself.
      return kTapeParityNone;
  }
}

}  // namespace

TapeDeviceOutput::TapeDeviceOutput(SiteSettings& site, MessageSink* messages)
    : site_(site), messages_(messages) {}

TapeDeviceOutput::~TapeDeviceOutput() {
  // A run that ends early leaves the line as it was configured, so the
  // next run makes the same parity.
  RestoreSettings();
  serial_.Close();
  image_.Close();
}

int TapeDeviceOutput::Open() {
  device_ = site_.CurrentDevice;
  writeFailed_ = false;
  throughImage_ = (device_ == 1 && site_.NetworkTapePunch != 0) || (device_ != 0 && device_ != 1);
  if (throughImage_) {
    parityMode_ = kTapeParityEven;
    // The result is not needed: if the user gives the image up, IsOpen stays false and later
    // writes do nothing while the run goes on.
    OpenImage();
    return 1;
  }
  return OpenSerial();
}

bool TapeDeviceOutput::OpenImage() {
  for (;;) {
    if (image_.Create(kPunchImagePrefix)) return true;
    const std::string name = (PrivateTempFile::Folder() / (std::string(kPunchImagePrefix) + "XXXXXX")).string();
    const int answer = messages_ != nullptr
                           ? messages_->ShowMessageBox(FormatC("Can't open file\n%s", name.c_str()),
                                                       kOpenGntTempFileCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP)
                           : IDABORT;
    // Abort drops the device; the tape file is still written.
    if (answer == IDABORT) return false;
  }
}

int TapeDeviceOutput::OpenSerial() {
  SerialLineSettings& line = site_.CommLines[static_cast<std::size_t>(device_)];
  portName_ = line.Settings.substr(0, 4);
  int errorNumber = 0;
  if (!serial_.Open("\\\\.\\" + portName_, &errorNumber)) {
    std::string text = errorNumber == kSerialNoDevice ? kDeviceInvalidText
                       : errorNumber == kSerialInUse  ? kDeviceLockedText
                                                      : FormatC("Unhandled comms error #%d.", errorNumber);
    if (messages_ != nullptr) messages_->ShowWarning(text);
    return 0;
  }
  parityMode_ = ParityModeOf(line.dcb);
  // Saved before the change below. Seven data bits with even parity become eight with none, the
  // eighth carrying the parity bit; eight data bits stay eight.
  savedSettings_ = line.dcb;
  if (parityMode_ != kTapeParityNone) {
    line.dcb.ByteSize = line.dcb.ByteSize < 8 ? line.dcb.ByteSize + 1 : 8;
    line.dcb.Parity = kNoParity;
    settingsChanged_ = true;
  }
  std::string why;
  if (!serial_.SetCommState(line.dcb, &why)) {
    RestoreSettings();
    serial_.Close();
    if (messages_ != nullptr) messages_->ShowWarning(FormatC("SetCommState error #%d.", static_cast<int>(kSerialBadSettings)));
    return 0;
  }
  return 1;
}

void TapeDeviceOutput::RestoreSettings() {
  // The flag makes a second call do nothing. Open overwrites device_ and savedSettings_, so a
  // changed line has to be restored before the next Open.
  if (!settingsChanged_) return;
  SerialLineSettings& line = site_.CommLines[static_cast<std::size_t>(device_)];
  line.dcb.Parity = savedSettings_.Parity;
  line.dcb.ByteSize = savedSettings_.ByteSize;
  settingsChanged_ = false;
}

void TapeDeviceOutput::WriteRaw(const char* bytes, std::size_t count) {
  if (writeFailed_ || count == 0) return;
  std::string why;
  bool ok = true;
  if (image_.is_open()) {
    ok = image_.Write(bytes, count, &why);
  } else if (serial_.is_open()) {
    ok = serial_.WriteAll(std::string(bytes, count), &why);
  } else {
    return;
  }
  if (!ok) {
    // Reported once; the rest of the tape is not sent after a gap.
    writeFailed_ = true;
    const std::string target = image_.is_open() ? image_.path().string() : portName_;
    if (messages_ != nullptr) {
      messages_->ShowMessageBox(FormatC("Can't write to %s\n%s", target.c_str(), why.c_str()), kDeviceWriteCaption,
                                MB_OK | MB_ICONSTOP);
    }
  }
}

int TapeDeviceOutput::WriteTapeBytes(const char* bytes, int count) {
  // Frames go out without ApplyParity, since bit 7 can be a dot of the pattern. The result is 1
  // even when the write failed.
  if (count > 0) WriteRaw(bytes, static_cast<std::size_t>(count));
  return 1;
}

void TapeDeviceOutput::WriteHeader(std::string_view headerText) {
  if (device_ != 1 || !IsOpen()) return;
  // Lengths are in inches: a GntLeaderLen of 5 gives 50 blank frames.
  WriteBlankFrames(*this, site_.GntLeaderLen * kFramesPerInch);
  if (site_.GntManReadables != 0) OutputTapeString(*this, headerText);
  WriteBlankFrames(*this, site_.GntExtraLen * kFramesPerInch);
}

void TapeDeviceOutput::WriteLine(std::string_view line) {
  if (!IsOpen()) return;
  std::string text(line);
  text += "\r\n";
  // Done after CR LF is added so that they carry parity too: with even parity CR (0x0D, three
  // ones) goes out as 0x8D.
  ApplyParityToText(text, parityMode_);
  WriteRaw(text.data(), text.size());
}

void TapeDeviceOutput::Finish() {
  if (device_ == 1 && IsOpen()) WriteBlankFrames(*this, site_.GntTrailerLen * kFramesPerInch);
  image_.Close();
  serial_.Close();
}

}  // namespace korv
