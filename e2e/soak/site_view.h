#pragma once
// The shared drive as the machines' operators and the soak's checks see
// it: the job queues, the tapes they name, the upload folder and the DNC
// server's log, all found through the shop floor's drive map (N:). The
// platform's path and profile functions are called by one thread at a
// time.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv::soak {

struct QueuedJob {
  std::string key;       // the program id a machine asks for
  std::string value;     // the queue line's value as it stands
  std::string tapePath;  // its first field, trimmed
  int transmissions = -1;
  std::string stamp;     // "YYMMDDhhmmss"
};

// A queue line's value taken apart: tape path, transmissions, stamp.
QueuedJob ParseJobValue(std::string key, std::string value);

// What a Burny control is sent of a tape: its lines (a line ends at LF, a
// CR before the LF dropped), each with CR LF, except comment lines ("*" at
// the start, but not "*!" or "*" and a double quote) and, before the first
// line sent, lines that begin with "-"; a line that begins with "*" and a
// double quote goes without those two characters.
std::string WhatABurnyIsSent(std::string_view tape);

class SiteView {
 public:
  SiteView() = default;
  SiteView(const SiteView&) = delete;
  SiteView& operator=(const SiteView&) = delete;

  // The jobs of one queue now, in the file's order; none while the file
  // cannot be read.
  std::vector<QueuedJob> Queue(const std::string& queue);
  // A tape's bytes by the drive path its queue line gives.
  std::optional<std::string> TapeBytes(const std::string& tapePath);
  // Where the upload of a program of that name is stored.
  std::filesystem::path UploadFile(const std::string& name);
  std::filesystem::path LogFile();
  std::filesystem::path JobQueueFile();

 private:
  std::optional<std::filesystem::path> Resolve(std::string_view winPath);

  std::mutex mutex_;
};

}  // namespace korv::soak
