#pragma once
// One descriptor held in reserve. A server with many connections can run
// out of descriptors; the file that says why (its log) must still open.
// The reserve is lent out for that one open and taken back afterwards.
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
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace korv
