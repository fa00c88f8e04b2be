#pragma once
// The device copy of a tape: the hand-held program carrier (Psion, device 0)
// or the paper-tape punch (GNT, device 1) on a serial line, or the
// networked punch, which is fed through a punch image file. The parity the
// device should check is made here (software parity): a serial line is run
// with one more data bit and no parity while the tape goes out, and set
// back afterwards, also when a run ends early.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/device/tape_frames.h"
#include "common/settings/settings.h"
#include "platform/comm/serial_port.h"
#include "platform/fs/private_temp_file.h"
#include "platform/win/message_sink.h"
#include "platform/win/win_types.h"

namespace korv {

class TapeDeviceOutput : public TapeFrameWriter {
 public:
  // `site` holds the device keys and the serial lines, whose settings are
  // changed while the device is open; `messages` asks and warns the user
  // (none: nothing shown, a question answered Abort).
  TapeDeviceOutput(SiteSettings& site, MessageSink* messages);
  ~TapeDeviceOutput() override;
  TapeDeviceOutput(const TapeDeviceOutput&) = delete;
  TapeDeviceOutput& operator=(const TapeDeviceOutput&) = delete;

  // Opens the current device. 1 when the run may go on (the device is
  // open, or the user gave the punch image up), 0 when a serial device
  // could not be opened or set up and the run is to be abandoned.
  int Open();
  bool IsOpen() const { return serial_.is_open() || image_.is_open(); }
  bool ThroughImage() const { return throughImage_; }
  int ParityMode() const { return parityMode_; }
  int Device() const { return device_; }
  // The punch image's path, once made.
  const std::filesystem::path& ImagePath() const { return image_.path(); }

  // For the tape punch: the leader, the header in dot letters (when asked
  // for) and the blank stretch after it.
  void WriteHeader(std::string_view headerText);
  // The line with CR LF and the parity bits.
  void WriteLine(std::string_view line);
  int WriteTapeBytes(const char* bytes, int count) override;
  // Sets a serial line's parity and data bits back to what they were
  // before Open; nothing when they were not changed.
  void RestoreSettings();
  // The trailer of the tape punch, then the device is closed.
  void Finish();

 private:
  bool OpenImage();
  int OpenSerial();
  void WriteRaw(const char* bytes, std::size_t count);

  SiteSettings& site_;
  MessageSink* messages_;
  int device_ = 0;
  bool throughImage_ = false;
  int parityMode_ = 0;
  PrivateTempFile image_;
  SerialDevice serial_;
  std::string portName_;
  bool settingsChanged_ = false;
  DCB savedSettings_;
  bool writeFailed_ = false;
};

// Texts of the device output.
inline constexpr const char* kOpenGntTempFileCaption = "Open GNT Temp File";
inline constexpr const char* kDeviceInvalidText = "The device identifier is invalid or unsupported.";
inline constexpr const char* kDeviceLockedText = "The hardware is not available (is locked by another device).";
inline constexpr const char* kDeviceWriteCaption = "Device Output";

}  // namespace korv
