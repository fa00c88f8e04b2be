#pragma once
// Runs a test short of descriptors: the soft limit is lowered a little above
// the descriptors open now and every free one below it is held, but for
// `spare` of them. The destructor gives everything back.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <dirent.h>

#include <vector>

namespace korv::dnctest {

class DescriptorSqueeze {
 public:
  explicit DescriptorSqueeze(int spare) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(HighestOpen() + 1 + 64);
    if (saved_.rlim_cur != RLIM_INFINITY && lowered.rlim_cur > saved_.rlim_cur) lowered.rlim_cur = saved_.rlim_cur;
    setrlimit(RLIMIT_NOFILE, &lowered);
    for (;;) {
      int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      held_.push_back(fd);
    }
    Give(spare);
  }
  ~DescriptorSqueeze() {
    for (int fd : held_) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorSqueeze(const DescriptorSqueeze&) = delete;
  DescriptorSqueeze& operator=(const DescriptorSqueeze&) = delete;

  // Gives `count` more descriptors back.
  void Give(int count) {
    for (; count > 0 && !held_.empty(); --count) {
      ::close(held_.back());
      held_.pop_back();
    }
  }

 private:
  static int HighestOpen() {
    int highest = 2;
    if (DIR* dir = opendir("/proc/self/fd")) {
      while (dirent* e = readdir(dir)) {
        int fd = atoi(e->d_name);
        if (fd > highest) highest = fd;
      }
      closedir(dir);
    }
    return highest;
  }
  rlimit saved_{};
  std::vector<int> held_;
};

}  // namespace korv::dnctest
