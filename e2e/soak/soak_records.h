#pragma once
// What each actor of a soak did, as the checks read it: the machines'
// transfers (kept in the conductor's memory), the programming
// workstations' posts and the system manager's saves (written by their
// processes, one tab-separated line each, as they happen, so a process
// that dies leaves what it did).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korv::soak {

enum class Outcome {
  kWhole,    // a download: every byte of the tape, nothing else
  kStored,   // an upload: stored byte for byte
  kRefused,  // an upload: refused with EOT
  kLost,     // anything else
};
const char* OutcomeName(Outcome outcome);

struct Transfer {
  bool download = true;
  int machine = 0;   // 1 to kMachines
  int sequence = 0;  // the machine's n-th transfer, from 1
  // The job asked for, or the name of the program sent up.
  std::string name;
  // A download: the job's tape as its queue line names it.
  std::string tapePath;
  // An upload whose name no file may hold, which is to be refused.
  bool refusable = false;
  // Whether the request went out (a download whose tape could not be read
  // is not asked for).
  bool asked = false;
  // When the request went out: seconds since the soak began, and the wall
  // clock in milliseconds (for the log and the job's stamp).
  double at = 0;
  std::int64_t wallMs = 0;
  // What the machine sent, told short.
  std::string sent;
  // A download: bytes of the tape the control is sent, bytes arrived.
  // An upload: bytes of the program, bytes of the stored file.
  std::size_t expected = 0;
  std::size_t arrived = 0;
  // A download: seconds from the request to the first and the last byte.
  double firstByte = -1;
  double lastByte = -1;
  // An upload: seconds from the end of what the machine sent (its DC4) to
  // the program stored, or from the request to the EOT.
  double answer = -1;
  Outcome outcome = Outcome::kLost;
  // What went wrong, for a lost transfer; what followed, for one after
  // which bytes came that belonged to no transfer.
  std::string why;
  // Seconds since the soak began when the machine was done with it.
  double done = 0;
};

struct PostRecord {
  std::string station;
  std::int64_t wallMs = 0;  // when the post began
  double seconds = 0;       // how long it took
  std::string nest;         // the nest's file name
  int machine = 0;
  std::string programId;    // as the options dialog offered it
  std::string tape;         // the tape's file name
  std::string status;       // "ok", or what went wrong
};

struct SaveRecord {
  std::int64_t wallMs = 0;
  std::string saved;   // the options as saved
  std::string readBack;
  std::string status;  // "ok", or what went wrong
};

// One record a line, fields apart by tabs; a tab or line end inside a
// field is written as a blank.
void AppendRecordLine(const std::filesystem::path& file, const std::vector<std::string>& fields);
std::vector<std::vector<std::string>> ReadRecordLines(const std::filesystem::path& file);

std::vector<std::string> Fields(const PostRecord& post);
PostRecord PostFromFields(const std::vector<std::string>& fields);
std::vector<std::string> Fields(const SaveRecord& save);
SaveRecord SaveFromFields(const std::vector<std::string>& fields);

// Bytes as a reader can see them: control characters by their names
// (<CR>, <LF>, <DC4>, <EOT>, else <xNN>), a long text cut in its middle.
std::string Visible(std::string_view bytes, std::size_t most = 160);

// The wall clock now, in milliseconds, and a moment of it as local
// "hh:mm:ss.mmm".
std::int64_t WallNowMs();
std::string LocalClock(std::int64_t wallMs);
// A number with `places` decimals.
std::string Decimal(double value, int places = 3);

}  // namespace korv::soak
