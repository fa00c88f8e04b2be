// Writes its arguments, each ended by a NUL byte, to the file named by
// $PROBE_OUT, waits $PROBE_SLEEP_MS milliseconds and exits with
// $PROBE_EXIT; $PROBE_SIGNAL makes it end by that signal instead.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* out = std::getenv("PROBE_OUT")) {
    std::FILE* f = std::fopen(out, "wb");
    if (!f) return 100;
    for (int i = 1; i < argc; ++i) {
      std::fputs(argv[i], f);
      std::fputc('\0', f);
    }
    std::fclose(f);
  }
  if (const char* ms = std::getenv("PROBE_SLEEP_MS")) {
    long total = std::atol(ms);
    timespec pause{total / 1000, (total % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
  if (const char* sig = std::getenv("PROBE_SIGNAL")) raise(std::atoi(sig));
  const char* code = std::getenv("PROBE_EXIT");
  return code ? std::atoi(code) : 0;
}
