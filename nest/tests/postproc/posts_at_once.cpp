/*
 * Forks a process per order and steers them over pipes so that their posts end together. In Serve
 * a poster makes its post up to the `ready` call, answers kReady, blocks until kGo, then sends its
 * PostEnd as one byte. Round drives this with two calls of Tell, the second only after every
 * poster is ready. The last two functions read job queue and tape text, so a test can compare them
 * with the ends.
 */
#include "nest/tests/postproc/posts_at_once.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "common/settings/own_ini.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv::testing {

namespace {

// The longest a poster may take to answer.
constexpr int kAnswerLimitMs = 60000;

// Commands to a poster, and its answer that it is ready to end its post.
constexpr char kPrepare = 'p';
constexpr char kGo = 'g';
// Must differ from every PostEnd value, as both use the same pipe: a post that fails before
// `ready` answers 'f' where Round expects 'r'.
constexpr char kReady = 'r';

// One byte from `fd`, waiting up to kAnswerLimitMs; 0 when none came.
char ReadByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  // A dead poster's closed pipe also wakes poll; the read then gets no byte, so 0 comes back
  // without the full wait.
  if (poll(&p, 1, kAnswerLimitMs) != 1) return 0;
  char byte = 0;
  return read(fd, &byte, 1) == 1 ? byte : 0;
}

bool WriteByte(int fd, char byte) { return write(fd, &byte, 1) == 1; }

// The poster's side: a post for each kPrepare, ended after kGo, until this
// process closes its commands.
[[noreturn]] void Serve(const NestPostOrder& order, const PostOfOrder& post, int commands, int answers) {
  for (;;) {
    char command = 0;
    // _exit skips the destructors and exit handlers of the test process this one was copied from.
    if (read(commands, &command, 1) != 1 || command != kPrepare) _exit(0);
    const auto ready = [&] {
      char go = 0;
      if (!WriteByte(answers, kReady) || read(commands, &go, 1) != 1 || go != kGo) _exit(1);
    };
    PostEnd end = PostEnd::kFailed;
    try {
      end = post(order, ready);
    } catch (...) {
      end = PostEnd::kFailed;
    }
    if (!WriteByte(answers, static_cast<char>(end))) _exit(1);
  }
}

}  // namespace

PostersAtOnce::PostersAtOnce(const std::vector<NestPostOrder>& orders, PostOfOrder post) {
  for (const NestPostOrder& order : orders) {
    int commands[2] = {-1, -1};
    int answers[2] = {-1, -1};
    if (pipe(commands) != 0 || pipe(answers) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(commands[1]);
      close(answers[0]);
      // Inherited copies of the earlier posters' command pipes would keep those posters from
      // seeing their commands close.
      for (const Poster& other : posters_) {
        close(other.toPoster);
        close(other.fromPoster);
      }
      Serve(order, post, commands[0], answers[1]);
    }
    close(commands[0]);
    close(answers[1]);
    // A failed fork is kept with pid -1, so answers stay in the orders' order.
    posters_.push_back({pid, commands[1], answers[0]});
  }
}

PostersAtOnce::~PostersAtOnce() {
  for (Poster& poster : posters_) {
    close(poster.toPoster);
    close(poster.fromPoster);
  }
  // One deadline serves all posters, whose commands are already closed, so they end side by side.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerLimitMs);
  for (Poster& poster : posters_) {
    // waitpid with -1 would wait for any child.
    if (poster.pid <= 0) continue;
    int status = 0;
    while (waitpid(poster.pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(poster.pid, SIGKILL);
        waitpid(poster.pid, &status, 0);
        break;
      }
      poll(nullptr, 0, 2);
    }
  }
}

std::vector<char> PostersAtOnce::Tell(char command) {
  // Every command goes out before any answer is read; otherwise the posters would run one after
  // another.
  for (const Poster& poster : posters_) {
    if (poster.pid > 0) WriteByte(poster.toPoster, command);
  }
  std::vector<char> answers;
  for (const Poster& poster : posters_) answers.push_back(poster.pid > 0 ? ReadByte(poster.fromPoster) : 0);
  return answers;
}

std::vector<PostEnd> PostersAtOnce::Round() {
  std::vector<PostEnd> ends(posters_.size(), PostEnd::kFailed);
  // Each poster makes its post up to the end of its program; then all are
  // let go together.
  for (char answer : Tell(kPrepare)) {
    // Posters already waiting in `ready` get no kGo and exit on whatever they read next, so they
    // serve no later round.
    if (answer != kReady) return ends;
  }
  const std::vector<char> answers = Tell(kGo);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const auto end = static_cast<PostEnd>(answers[i]);
    if (end == PostEnd::kWritten || end == PostEnd::kAsked || end == PostEnd::kInUse) ends[i] = end;
  }
  return ends;
}

std::vector<QueuedJob> JobsNamingTape(std::string_view queueText, std::string_view tapePath) {
  std::vector<QueuedJob> jobs;
  for (const IniKeyLine& line : ReadIniKeyLines(queueText)) {
    // "c:\x.tap, 0" gives "c:\x.tap"; without a comma the whole value is taken.
    const std::string_view tape = TrimBlanks(std::string_view(line.value).substr(0, line.value.find(',')));
    if (EqualsAsciiNoCase(tape, tapePath)) jobs.push_back({line.section, line.key});
  }
  return jobs;
}

std::string TapeProgramId(std::string_view tape) {
  if (tape.substr(0, 2) != "-P") return {};
  const std::string_view rest = tape.substr(2);
  // "-P7\r\n" gives "7"; with no blank or line end, the whole rest is the id.
  return std::string(rest.substr(0, rest.find_first_of(" \r\n")));
}

}  // namespace korv::testing
