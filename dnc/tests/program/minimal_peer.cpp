// A minimal DNC server, for measuring the DNC server program beside it: one
// thread, one epoll set, one send() per tape line. It reads the same
// installation (the [Multi] ports of the settings, the drive map, the job
// queue file), connects to each machine over TCP and serves the Burny
// download dialogue as the server program serves it to these machines: it
// waits for "DOWNLOAD PROGRAM <name>" and its CR, looks the job up in its
// port's queue, stamps the job through the job queue store's writer (under
// the file's lock, through a temporary file renamed over it), sends the
// tape's lines by the server's rules (comment lines left out, each line
// ended CR LF), logs the transfer in the server's log and waits for the
// machine's DC4. A job not in the queue gets EOT. Every byte a machine sees
// is what the server program sends it; only the server's structure differs.
//
// It takes no arguments, finds its installation as the server does (the
// KORVALINE_WINDIR environment variable), and runs until it is stopped.
// Uploads, other dialogues, time-outs and reconnecting are left out: the
// benchmark does not meet them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/tape_lines.h"
#include "formshared/config_ini.h"
#include "formshared/text_procedures.h"
#include "jobqueue/store/job_entry.h"
#include "jobqueue/store/large_ini.h"
#include "jobqueue/store/program_path.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_append.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv::dnctest {
namespace {

constexpr char kRequest[] = "DOWNLOAD PROGRAM";
constexpr char kEot = '\x04';
constexpr char kDc4 = '\x14';
// Lines one machine is sent in a turn of the loop before the others have
// theirs: a machine whose connection takes every line at once does not
// hold the rest back for its whole tape.
constexpr int kLinesPerTurn = 16;

enum class Phase { kAwaitRequest, kSending, kAwaitClose };

struct Machine {
  int fd = -1;
  int port = 0;  // its number in the settings, as the log names it
  std::string queue;
  Phase phase = Phase::kAwaitRequest;
  std::string input;
  std::string program;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> tape{nullptr, std::fclose};
  bool lineSent = false;  // lines starting "-" are left out before the first line sent
  std::string unsent;     // what the connection has not yet taken of a line
};

// The installation's files, as the server program reads them.
struct Site {
  std::string settings;
  std::string jobQueueFile;
  std::string logFile;
  bool logging = false;
};

Site ReadSite() {
  Site site;
  site.settings = GetJobQueueIniPath();
  const std::string config = LocateConfigIni().string();
  const std::string root = TrimApiBuffer(GetPrivateProfileString("system", "NestRootDir", "\\vendrake", config));
  const std::string drive = TrimApiBuffer(GetPrivateProfileString("system", "NestHomeDrive", "c:", config));
  site.jobQueueFile = TrimApiBuffer(GetPrivateProfileString("system", "JobQueueFile", "", config));
  if (site.jobQueueFile.empty()) site.jobQueueFile = SystemFilePath(drive, root, "jobqueue.dat");
  site.logFile = drive + root + "\\YARLOW.LOG";
  site.logging = GetPrivateProfileInt("JobQueue", "TransactionLogging", 0, site.settings) == kTrue;
  return site;
}

class MinimalPeer {
 public:
  explicit MinimalPeer(Site site)
      : site_(std::move(site)), ini_([this](int port, const std::string& text) { Log(port, text); }) {}
  ~MinimalPeer() {
    for (Machine& m : machines_) {
      if (m.fd >= 0) close(m.fd);
    }
    if (epoll_ >= 0) close(epoll_);
  }
  MinimalPeer(const MinimalPeer&) = delete;
  MinimalPeer& operator=(const MinimalPeer&) = delete;

  // Connects to every Burny machine of the [Multi] ports; false, said on
  // standard error, when one cannot be reached.
  bool Connect() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) return Fail("no epoll set");
    for (int p = 1; p <= kMaxPorts; ++p) {
      const std::string value = GetPrivateProfileString("Multi", "Port" + std::to_string(p), "", site_.settings);
      if (value.empty()) continue;
      // Type,queue,address,port.
      std::vector<std::string> fields;
      for (size_t start = 0;;) {
        const size_t comma = value.find(',', start);
        fields.push_back(value.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (fields.size() != 4 || !EqualsNoCase(fields[0], "Burny")) {
        return Fail("port " + std::to_string(p) + " is no Burny TCP machine: " + value);
      }
      Machine& m = machines_.emplace_back();
      m.port = p;
      m.queue = !fields[1].empty() ? fields[1]
                                   : GetPrivateProfileString(fields[0], "JobQName", fields[0], site_.settings);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      uint16_t number = 0;
      const std::string& remote = fields[3];
      if (inet_pton(AF_INET, fields[2].c_str(), &address.sin_addr) != 1 ||
          std::from_chars(remote.data(), remote.data() + remote.size(), number).ec != std::errc()) {
        return Fail("port " + std::to_string(p) + " has no address: " + value);
      }
      address.sin_port = htons(number);
      m.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (m.fd < 0 || connect(m.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return Fail("port " + std::to_string(p) + " cannot connect");
      }
      int one = 1;
      setsockopt(m.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      const int flags = fcntl(m.fd, F_GETFL);
      fcntl(m.fd, F_SETFL, flags | O_NONBLOCK);
      Watch(m, EPOLL_CTL_ADD, false);
    }
    if (machines_.empty()) return Fail("no machines in the settings");
    return true;
  }

  // Serves the machines until the program is stopped or every machine
  // has closed its connection.
  int Serve() {
    std::vector<epoll_event> events(machines_.size());
    size_t open = machines_.size();
    while (open > 0) {
      const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        Fail("epoll_wait failed");
        return 1;
      }
      for (int i = 0; i < n; ++i) {
        Machine& m = machines_[events[static_cast<size_t>(i)].data.u32];
        if (m.fd < 0) continue;
        if ((events[static_cast<size_t>(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && !Take(m)) {
          // Closing the descriptor takes it out of the set.
          close(m.fd);
          m.fd = -1;
          m.tape.reset();
          --open;
          continue;
        }
        if (m.phase == Phase::kSending) SendLines(m);
      }
    }
    return 0;
  }

 private:
  static bool Fail(const std::string& what) {
    std::fprintf(stderr, "dnc_minimal_peer: %s\n", what.c_str());
    return false;
  }

  // Watches the machine's input, and while it is sent a tape, its room to send.
  void Watch(Machine& m, int operation, bool sending) {
    epoll_event event{};
    event.events = sending ? EPOLLIN | EPOLLOUT : EPOLLIN;
    event.data.u32 = static_cast<uint32_t>(&m - machines_.data());
    epoll_ctl(epoll_, operation, m.fd, &event);
  }

  // Reads what the machine sent and moves its dialogue on; false when the
  // connection ended.
  bool Take(Machine& m) {
    char buffer[4096];
    ssize_t n;
    while ((n = recv(m.fd, buffer, sizeof buffer, 0)) > 0) m.input.append(buffer, static_cast<size_t>(n));
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    if (m.input.size() > kMaxPortInput) m.input.erase(0, m.input.size() - kMaxPortInput);
    if (m.phase == Phase::kAwaitClose && m.input.find(kDc4) != std::string::npos) {
      m.input.clear();
      m.tape.reset();
      m.phase = Phase::kAwaitRequest;
    }
    if (m.phase != Phase::kAwaitRequest) return true;
    const size_t at = m.input.find(kRequest);
    if (at == std::string::npos) return true;
    std::string rest = m.input.substr(at + sizeof kRequest - 1);
    std::string name;
    if (!TakeInputLine(name, rest)) return true;
    m.input = rest;
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    m.program = UpperAscii(TrimApiBuffer(name));
    StartDownload(m);
    return true;
  }

  // Looks the job up, opens its tape and stamps it; a job that is not there
  // gets EOT.
  void StartDownload(Machine& m) {
    std::string value;
    if (!m.program.empty()) ini_.LGPPIni(m.queue, m.program, "", value, 256, site_.jobQueueFile);
    const std::string tapePath(JobValueTapePath(value));
    const std::optional<std::filesystem::path> host = value.empty() ? std::nullopt : ResolveDrivePath(tapePath);
    RegularFileOpen opened = host ? OpenRegularFile(*host) : RegularFileOpen{};
    if (!opened) {
      Log(m.port, std::string(value.empty() ? "Program Not in Queue.. " : "File Error Opening Job.. ") + m.queue + "/" +
                      m.program);
      send(m.fd, &kEot, 1, MSG_NOSIGNAL);
      return;
    }
    m.tape.reset(opened.file);
    const ParsedJobValue job = ParseJobValue(value);
    const LocalDateTime t = LocalNow();
    const std::string stamp =
        FormatC("%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute, t.second);
    const std::string avlName = job.avlName;
    ini_.LWPPIni(m.queue, m.program,
                 JobLineValue(tapePath, job.transmissions + 1L, stamp,
                              job.dirType == kJobDirAvl ? std::optional<std::string_view>(avlName) : std::nullopt),
                 site_.jobQueueFile);
    if (!ini_.lastWriteSucceeded()) Log(m.port, "Job Not Stamped.. " + m.queue + "/" + m.program);
    m.lineSent = false;
    m.unsent.clear();
    m.phase = Phase::kSending;
    Watch(m, EPOLL_CTL_MOD, true);
  }

  // The tape's next line to send, ended CR LF; false at its end or when it
  // cannot be read on (`failed` then says why).
  bool NextLine(Machine& m, std::string& line, const char** failed) {
    for (;;) {
      line.clear();
      int c = getc_unlocked(m.tape.get());
      if (c == EOF) {
        if (ferror_unlocked(m.tape.get()) != 0) *failed = "Tape Read Error, Transfer Failed.. ";
        return false;
      }
      while (c != EOF && c != '\n' && line.size() <= kMaxTapeLineLength) {
        line.push_back(static_cast<char>(c));
        c = getc_unlocked(m.tape.get());
      }
      if (c == EOF && ferror_unlocked(m.tape.get()) != 0) {
        *failed = "Tape Read Error, Transfer Failed.. ";
        return false;
      }
      if (!line.empty() && line.back() == '\r' && (c == '\n' || c == EOF)) line.pop_back();
      if (line.size() > kMaxTapeLineLength) {
        *failed = "Tape Line Too Long, Transfer Failed.. ";
        return false;
      }
      if (IsCommentLine(line) || (!m.lineSent && !line.empty() && line[0] == '-')) continue;
      if (line.size() >= 2 && line[0] == '*' && line[1] == '"') line.erase(0, 2);
      line += "\r\n";
      m.lineSent = true;
      return true;
    }
  }

  // Sends the machine up to a turn's lines, one send() each, while its
  // connection takes them.
  void SendLines(Machine& m) {
    for (int sent = 0; sent < kLinesPerTurn; ++sent) {
      if (m.unsent.empty()) {
        const char* failed = nullptr;
        if (!NextLine(m, m.unsent, &failed)) {
          Log(m.port, std::string(failed ? failed : "Sent Program ") + m.program);
          m.tape.reset();
          m.unsent.clear();
          m.phase = failed ? Phase::kAwaitRequest : Phase::kAwaitClose;
          Watch(m, EPOLL_CTL_MOD, false);
          return;
        }
      }
      const ssize_t n = send(m.fd, m.unsent.data(), m.unsent.size(), MSG_NOSIGNAL);
      if (n < 0) return;  // the connection is full (or gone, which its input tells)
      m.unsent.erase(0, static_cast<size_t>(n));
      if (!m.unsent.empty()) return;
    }
  }

  // One line of the server's log, as the server writes it.
  void Log(int port, const std::string& text) {
    if (!site_.logging) return;
    const LocalDateTime now = LocalNow();
    const std::string date = FormatC("%04d-%02d-%02d", now.year, now.month, now.day);
    const std::string line = (date == lastLogDate_ ? std::string(10, ' ') : date) + " " +
                             FormatC("%02d:%02d:%02d", now.hour, now.minute, now.second) + " P_Port:" +
                             ZeroPadded(port, 3) + " (Burny) " + EscapeControlChars(CutLogMessage(text)) + "\r\n";
    const std::optional<std::filesystem::path> host = ResolveProgramPath(site_.logFile);
    RegularDescriptorOpen log = host ? OpenForAppending(*host) : RegularDescriptorOpen{};
    if (log && AppendWhole(log.fd, line)) lastLogDate_ = date;
    if (log) close(log.fd);
  }

  Site site_;
  LargeIni ini_;
  std::vector<Machine> machines_;
  int epoll_ = -1;
  std::string lastLogDate_;
};

}  // namespace
}  // namespace korv::dnctest

int main() {
  korv::dnctest::MinimalPeer peer(korv::dnctest::ReadSite());
  if (!peer.Connect()) return 1;
  return peer.Serve();
}
