#pragma once
// Posts of nests by processes of their own that end their programs at one
// moment, as programmers at several workstations who confirm their posts
// together; and what the job queue file then says of a tape.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korv::testing {

// One post: the queue it goes to and the program id of its nest.
struct NestPostOrder {
  std::string queue;
  std::string programId;
};

// How a post ended, as its process tells it.
// kInUse: the post gave up waiting for the job queue file's lock, told so,
// and wrote nothing.
enum class PostEnd : char { kWritten = 'w', kAsked = 'a', kInUse = 'u', kFailed = 'f' };

// A post run by a poster: it makes its post of `order` and calls `ready`
// just before its program ends; `ready` returns once every poster has
// called it.
using PostOfOrder = std::function<PostEnd(const NestPostOrder& order, const std::function<void()>& ready)>;

// A process forked from this one for each order, each posting its order
// once a round, as long as the posters live. The processes start and make
// their posts' settings only once, so many rounds take little time.
class PostersAtOnce {
 public:
  PostersAtOnce(const std::vector<NestPostOrder>& orders, PostOfOrder post);
  ~PostersAtOnce();
  PostersAtOnce(const PostersAtOnce&) = delete;
  PostersAtOnce& operator=(const PostersAtOnce&) = delete;

  // One post by every poster, their ends at one moment. How each ended, in
  // the orders' order; kFailed for a poster that is gone or did not answer
  // within a minute.
  std::vector<PostEnd> Round();

 private:
  struct Poster {
    pid_t pid = -1;
    int toPoster = -1;    // this process writes the poster's commands
    int fromPoster = -1;  // and reads its answers
  };
  // Sends `command` to every poster and reads an answer from each.
  std::vector<char> Tell(char command);

  std::vector<Poster> posters_;
};

// A job of the job queue file: its queue and its name.
struct QueuedJob {
  std::string queue;
  std::string job;
};

// The jobs of the job queue text whose tape (the value's first field) is
// `tapePath`, compared without regard to case.
std::vector<QueuedJob> JobsNamingTape(std::string_view queueText, std::string_view tapePath);

// The program id the tape's first line carries ("-P1234 PLATE7 ..." gives
// "1234"); empty when the first line is no such header.
std::string TapeProgramId(std::string_view tape);

}  // namespace korv::testing
