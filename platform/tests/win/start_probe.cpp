// A program for the tests of a start-up that runs out of memory: it starts
// the toolkit as a program's main does, then meets what the toolkit says
// when it cannot start a thread (as it does at the end of the address
// space), while starting or, with the argument "running", once its loop
// has begun; with "memory" its start-up runs out of memory instead. With
// "drawing" it starts, then no thread can be made any more, and it draws
// and converts a large image as its windows' drawing does.
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

#include "platform/process/program_main.h"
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

}  // namespace

int main(int argc, char** argv) {
  return korv::RunProgramMain("win_start_probe", [&] {
    korv::InitWindowing(argc, argv);
    const std::string how = argc > 1 ? argv[1] : "";
    if (how == "memory") throw std::bad_alloc();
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
