// A program for the tests of a start-up that runs out of memory: it starts
// the toolkit as a program's main does, then meets what the toolkit says
// when it cannot start a thread (as it does at the end of the address
// space), while starting or, with the argument "running", once its loop
// has begun; with "memory" its start-up runs out of memory instead. With
// "drawing" it starts, then no thread can be made any more, and it draws
// and converts a large image as its windows' drawing does. With "settings"
// it starts and tells which event loop the toolkit runs, how many heaps
// the allocator made for four threads that allocate at once and the stack
// the toolkit's threads get. With
// "platform" its toolkit finds no display to start on, as when the display's
// libraries cannot be loaded for want of memory. With "cramped" its start
// leaves 8 MB of its address space free.
#include <QAbstractEventDispatcher>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QtGlobal>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/address_space.h"
#include "platform/process/program_main.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace {

// From here on the process cannot make a thread: the system refuses it as
// it does when the address space has no room for the thread's stack. A new
// process (clone without CLONE_THREAD) may still be made.
bool ForbidNewThreads() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Large enough that the toolkit splits the work over its threads.
void DrawLargeImage() {
  QImage picture(3000, 3000, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const QImage packed = picture.convertToFormat(QImage::Format_RGB888);
  QImage window(3000, 3000, QImage::Format_RGB32);
  QPainter painter(&window);
  painter.drawImage(0, 0, packed);
  painter.setOpacity(0.5);
  painter.drawImage(0, 0, picture);
}

// The heaps the allocator holds once four threads allocated while all of
// them were alive: each thread's first allocation takes a heap of its own
// unless the program limited their number.
int HeapsAfterThreadsAllocate() {
  constexpr int kThreads = 4;
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&waiting] {
      void* block = std::malloc(1000);
      --waiting;
      while (waiting > 0) std::this_thread::yield();
      std::free(block);
    });
  }
  for (std::thread& thread : threads) thread.join();
  char* report = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&report, &size);
  if (!out) return -1;
  malloc_info(0, out);
  std::fclose(out);
  int heaps = 0;
  for (const char* at = report; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
  std::free(report);
  return heaps;
}

// The address space limited to what the process maps now and `megabytes`
// more.
void LeaveLittleRoom(std::size_t megabytes) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = korv::AddressSpaceInUse().value_or(0) + (megabytes << 20);
  setrlimit(RLIMIT_AS, &limit);
}

// The stack, in KB, of a thread the toolkit makes without a size of its own.
std::size_t ToolkitThreadStackKb() {
  std::size_t size = 0;
  std::unique_ptr<QThread> thread(QThread::create([&size] {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &size);
      pthread_attr_destroy(&attributes);
    }
  }));
  thread->start();
  thread->wait();
  return size / 1024;
}

void TellSettings() {
  const char* loop = QAbstractEventDispatcher::instance()->metaObject()->className();
  std::fprintf(stderr, "win_start_probe: event loop %s, %d heap(s), thread stacks of %zu KB\n",
               std::strstr(loop, "Glib") ? "of GLib" : "of the toolkit", HeapsAfterThreadsAllocate(),
               ToolkitThreadStackKb());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "platform") setenv("QT_QPA_PLATFORM", "no-such-display", 1);
  return korv::RunProgramMain("win_start_probe", [&] {
    korv::InitWindowing(argc, argv);
    const std::string how = argc > 1 ? argv[1] : "";
    if (how == "memory") throw std::bad_alloc();
    if (how == "settings") {
      TellSettings();
      return 0;
    }
    if (how == "cramped") {
      LeaveLittleRoom(8);
      // The box that says the start cannot go on is answered here, and what
      // it said is told.
      korv::BeginUiScript();
      korv::ScriptMessageBoxAnswer(korv::IDOK);
      try {
        korv::EndOfStartUp();
      } catch (const std::bad_alloc&) {
        for (const korv::ShownMessageBox& box : korv::ShownMessageBoxes()) {
          std::fprintf(stderr, "win_start_probe: a box: %s\n", box.text.c_str());
        }
        throw;
      }
      return 0;
    }
    if (how == "running" || how == "drawing") korv::EndOfStartUp();
    if (how == "drawing") {
      if (!ForbidNewThreads()) {
        std::perror("win_start_probe: seccomp");
        return 2;
      }
      DrawLargeImage();
      return 0;
    }
    qWarning("QThread::start: Thread creation error (Resource temporarily unavailable)");
    return 0;
  });
}
