#pragma once
// Descriptors held in reserve. A server with many connections can run out
// of descriptors; the file that says why (its log) must still open. The
// reserve is lent out for that one open and taken back afterwards. It
// holds several: a file on a drive is reached one folder at a time from
// the drive's folder, each folder on the way held open until the file is.
namespace korv {

class SpareDescriptor {
 public:
  SpareDescriptor();
  ~SpareDescriptor();
  SpareDescriptor(const SpareDescriptor&) = delete;
  SpareDescriptor& operator=(const SpareDescriptor&) = delete;

  // True when the last open failed only because the process (or the
  // system) has no descriptor left.
  static bool OutOfDescriptors(int error);
  // Frees the reserve for the next open; false when none is held.
  bool Release();
  // Takes the reserve again once the borrowed descriptor is closed.
  void Restore();
  bool held() const { return fds_[0] >= 0; }

 private:
  // The drive's folder, the folders of a log a few deep, the file itself
  // and the read of the drive map on the way.
  static constexpr int kReserved = 8;
  int fds_[kReserved] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace korv
