// Serial and socket control arrays on the forms loop: a simulated machine
// on a pseudo-terminal pair, peers on 127.0.0.1, and the clock the tests
// step for the time-outs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "forms_test_form.h"
#include "platform/forms/app.h"
#include "platform/forms/comm_arrays.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/pty_pair.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

// Drives the serial and socket arrays, and the loop's own watches and timers, with real bytes over
// a pseudo-terminal, loopback sockets and a pipe. Handlers run only while the loop is pumped or
// its clock stepped, so a test sets its handlers, causes something, pumps until the handlers'
// records show it and then compares them. Input and output are awaited in real time through
// PumpUntil, while time-outs, line polls and timers follow the clock moved by StepClock. SetUp
// points KORVALINE_WINDIR at the temporary folder, where PtyPair then writes the map that ties
// COM7 to its device, so a PtyPair must exist before the port is opened.
class FormsCommTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
    // Static, so the argument array stays valid after SetUp returns.
    static char name[] = "forms_comm_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_comm_test");
  }

  // Pumps the forms loop until `done` or a minute of real time: what a
  // socket on this machine brings comes at once, but a busy machine may
  // hold this process for seconds; a minute is an event that never comes.
  bool PumpUntil(const std::function<bool()>& done) {
    // The deadline uses the system's steady clock, not the stepped one, so waiting here does not
    // bring a control's time-out nearer.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      driver_.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  testing::TempDir dir_;
  FormDriver driver_;
};

// Owns the machine's end of the line and closes it at the end of the test. Tests declare it before
// the CommArray, so the controls are destroyed first, while the line still exists.
class PtyPair {
 public:
  explicit PtyPair(const std::filesystem::path& windir) {
    const testing::PtyPair pair = testing::OpenPtyPair();
    master = pair.master;
    testing::WriteFileBytes(windir / "drives.map", "COM7=" + pair.device + "\r\n");
  }
  ~PtyPair() { close(master); }
  // Reads until a read gives no bytes or fails. An empty result only means nothing has come yet,
  // so callers append and ask again. The master must not block, or the read after the last byte
  // would hold the test.
  std::string ReadAvailable() {
    std::string got;
    char buffer[512];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
  int master = -1;
};

// The text holds a NUL as its first character, so its length must come from size() and never from
// a terminator.
std::string EveryByte() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

TEST_F(FormsCommTest, SerialElementCarriesEveryByteBothWaysWithItsIndex) {
  PtyPair pty(dir_.path());
  CommArray comm(FormsEventLoop(), "MSComm1");
  ASSERT_EQ(comm.Load(1), 0);
  // Loading an index already in use gives 360 and leaves the element usable, as the lines below
  // show.
  EXPECT_EQ(comm.Load(1), 360);
  CommControl& line = comm[1];
  ASSERT_TRUE(line.SetCommPort(7).ok());
  ASSERT_TRUE(line.SetSettings("9600,N,8,1").ok());
  // With software handshaking DC1 and DC3 would be taken as flow control and not arrive as data.
  ASSERT_TRUE(line.SetHandshaking(kCommNone).ok());
  line.SetRThreshold(1);
  ASSERT_TRUE(line.SetPortOpen(true).ok());

  std::string received;
  std::vector<int> indexes;
  // The 256 bytes may come in several events, so the handler gathers them and the test waits for
  // the total, not for a number of events.
  comm.OnComm = [&](int index) {
    indexes.push_back(index);
    CommControl& c = comm[index];
    if (c.CommEvent() != kCommEvReceive) return;
    // The handler reads with the threshold off, as the server does.
    c.SetRThreshold(0);
    if (c.InBufferCount() > 0) received += c.Input();
    // Without this the threshold would stay at 0, and the rest of a message that came in pieces
    // would raise no further event.
    c.SetRThreshold(1);
  };
  std::string all = EveryByte();
  ASSERT_EQ(write(pty.master, all.data(), all.size()), 256);
  ASSERT_TRUE(PumpUntil([&] { return received.size() >= 256; }));
  EXPECT_EQ(received, all);
  ASSERT_FALSE(indexes.empty());
  EXPECT_EQ(indexes.front(), 1);

  // Sending: every byte value reaches the machine, NUL, DC1 and DC3 too.
  ASSERT_TRUE(line.Output(all).ok());
  std::string sent;
  ASSERT_TRUE(PumpUntil([&] {
    sent += pty.ReadAvailable();
    return sent.size() >= 256;
  }));
  EXPECT_EQ(sent, all);

  // Output that does not fit the buffer is refused whole.
  CommError full = line.Output(std::string(static_cast<std::size_t>(line.OutBufferSize()) + 1, 'x'));
  EXPECT_EQ(full.number, kCommErrOutputFull);
  EXPECT_EQ(line.OutBufferCount(), 0);
}

// A line whose modem signals and error counters the test sets.
class SimulatedLine : public CommControl {
 public:
  using CommControl::CommControl;
  ModemLines lines;
  LineErrorCounts counts;

 protected:
  // Both queries answer with what the test has set, so a change is noticed at the next poll of the
  // line and not before.
  std::optional<ModemLines> QueryModemLines() override { return lines; }
  std::optional<LineErrorCounts> QueryErrorCounts() override { return counts; }
};

TEST_F(FormsCommTest, LineSignalAndErrorEventsCarryTheElementIndex) {
  PtyPair pty(dir_.path());
  std::vector<SimulatedLine*> made;
  // The array owns the controls, and made only points at them, in the order they were loaded.
  // Loading 0 and then 1 makes made[1] the control at index 1; the pointers hold only while those
  // elements stay loaded.
  CommArray comm(FormsEventLoop(), "MSComm1", [&](EventLoop& loop) {
    auto line = std::make_unique<SimulatedLine>(loop);
    made.push_back(line.get());
    return line;
  });
  ASSERT_EQ(comm.Load(0), 0);
  ASSERT_EQ(comm.Load(1), 0);
  comm[1].SetCommPort(7);
  ASSERT_TRUE(comm[1].SetPortOpen(true).ok());
  std::vector<std::pair<int, int>> events;
  // CommEvent is read inside the handler because one poll can raise several events, and the
  // control reports one code at a time.
  comm.OnComm = [&](int index) { events.emplace_back(index, comm[index].CommEvent()); };
  made[1]->lines.cd = true;
  made[1]->lines.cts = true;
  // One poll finds both signals changed and raises two events, CTS before CD although cd was set
  // first. The next poll finds only the overrun count raised, which gives the third.
  driver_.StepClock(CommControl::kLinePollMs);
  made[1]->counts.overrun = 1;
  driver_.StepClock(CommControl::kLinePollMs);
  std::vector<std::pair<int, int>> expected = {{1, kCommEvCTS}, {1, kCommEvCD}, {1, kCommEventOverrun}};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(comm[1].CDHolding());
}

TEST_F(FormsCommTest, UnloadingAnElementInsideItsOwnEventIsSafe) {
  PtyPair pty(dir_.path());
  CommArray comm(FormsEventLoop(), "MSComm1");
  ASSERT_EQ(comm.Load(0), 0);
  comm[0].SetCommPort(7);
  comm[0].SetRThreshold(1);
  ASSERT_TRUE(comm[0].SetPortOpen(true).ok());
  int events = 0;
  comm.OnComm = [&](int index) {
    ++events;
    // The handler unloads the very control that is calling it, so the control's code must not rely
    // on the element still being in the array once the handler returns.
    EXPECT_EQ(comm.Unload(index), 0);
  };
  ASSERT_EQ(write(pty.master, "ABC", 3), 3);
  ASSERT_TRUE(PumpUntil([&] { return events > 0; }));
  // Lets work left over from the unloaded element run. The count must still be 1 afterwards,
  // although three bytes came and the threshold was 1.
  driver_.StepClock(10);
  EXPECT_FALSE(comm.Exists(0));
  EXPECT_EQ(comm.Unload(0), 340);
  EXPECT_EQ(events, 1);
  // The element can be loaded again.
  EXPECT_EQ(comm.Load(0), 0);
}

TEST_F(FormsCommTest, SocketsConnectAcceptCarryDataAndClose) {
  SocketArray sockets(FormsEventLoop(), "Winsock1");
  std::vector<std::string> events;
  std::string arrived;
  ASSERT_EQ(sockets.Load(0), 0);
  sockets[0].SetBindAddress("127.0.0.1");
  // Port 0 lets the system choose a free port, so the real number can be read only after Listen.
  sockets[0].SetLocalPort(0);
  ASSERT_TRUE(sockets[0].Listen().ok());
  int port = sockets[0].LocalPort();
  ASSERT_GT(port, 0);
  sockets.OnConnectionRequest = [&](int index, long id) {
    events.push_back("request " + std::to_string(index));
    // The listener keeps listening at 0 and the connection goes to a new element. With 0 and 1
    // loaded, UBound is 1 and the accepted side becomes 2.
    int next = sockets.UBound() + 1;
    sockets.Load(next);
    EXPECT_TRUE(sockets[next].Accept(id).ok());
  };
  sockets.OnConnect = [&](int index) { events.push_back("connect " + std::to_string(index)); };
  sockets.OnDataArrival = [&](int index, long bytes) {
    events.push_back("data " + std::to_string(index) + " " + std::to_string(bytes));
    arrived += sockets[index].GetData();
  };
  sockets.OnClose = [&](int index) {
    events.push_back("close " + std::to_string(index));
    sockets.Unload(index);  // inside its own event
  };
  // The client's element must be loaded before the request arrives, or the handler would take
  // index 1 for the accepted side.
  ASSERT_EQ(sockets.Load(1), 0);
  ASSERT_TRUE(sockets.Connect(1, "127.0.0.1", port).ok());
  // The two ends are ready at different moments, so both are awaited before data is sent.
  ASSERT_TRUE(PumpUntil([&] { return sockets[1].State() == kSckConnected && sockets.Exists(2); }));
  EXPECT_EQ(sockets[2].State(), kSckConnected);
  // The length is given because the text ends in a NUL, which would otherwise be dropped: N, 1,
  // CR, LF and NUL make 5.
  ASSERT_TRUE(sockets[1].SendData(std::string("N1\r\n\0", 5)).ok());
  ASSERT_TRUE(PumpUntil([&] { return arrived.size() >= 5; }));
  EXPECT_EQ(arrived, std::string("N1\r\n\0", 5));
  sockets[1].Close();
  ASSERT_TRUE(PumpUntil([&] { return !sockets.Exists(2); }));
  driver_.StepClock(10);
  // Element 1 has no close event: closing a socket oneself raises none, only the other end hears
  // of it.
  std::vector<std::string> expected = {"request 0", "connect 1", "data 2 5", "close 2"};
  EXPECT_EQ(events, expected);
}

TEST_F(FormsCommTest, RefusedAndUnansweredConnectionsReportTheirErrors) {
  // A port nobody listens on: 10061. It is held, not listening, until the
  // attempt is refused: let go before, it may be given to another
  // program's listener, which would take the connection.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  // The bind left the port at 0, so the number the system chose is fetched here.
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  int closedPort = ntohs(address.sin_port);

  SocketArray sockets(FormsEventLoop(), "Winsock1");
  std::vector<int> errors;
  // Packs index and number into one value: element 3 with 10061 gives 310061. The error numbers
  // here stay below 100000, so the two parts cannot mix.
  sockets.OnError = [&](int index, int number, const std::string&) { errors.push_back(index * 100000 + number); };
  sockets.Load(3);
  // Success here only means that the attempt has begun; the refusal comes later, through OnError.
  ASSERT_TRUE(sockets.Connect(3, "127.0.0.1", closedPort).ok());
  ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
  close(probe);
  EXPECT_EQ(errors[0], 3 * 100000 + 10061);

  // A listener whose queue is full never answers: the stepped clock runs
  // out the connection's time.
  int full = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in listenAt{};
  listenAt.sin_family = AF_INET;
  listenAt.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(full, reinterpret_cast<sockaddr*>(&listenAt), sizeof listenAt), 0);
  ASSERT_EQ(listen(full, 0), 0);
  length = sizeof listenAt;
  getsockname(full, reinterpret_cast<sockaddr*>(&listenAt), &length);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, since the connections beyond the queue would otherwise hold the test in
    // connect. Their results are not checked for the same reason: they are still under way.
    int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(c, reinterpret_cast<sockaddr*>(&listenAt), sizeof listenAt);
    fillers.push_back(c);
  }
  // The first filler's connection completes and fills the queue (the rest
  // wait for an answer that never comes).
  pollfd first{fillers[0], POLLOUT, 0};
  ASSERT_EQ(poll(&first, 1, 5000), 1) << "the first filler connects";
  // Drops the refusal of element 3, so that whatever is found below belongs to element 4.
  errors.clear();
  sockets.Load(4);
  // Set before Connect, so that it applies to this attempt.
  sockets.ConnectTimeoutMs = 21000;
  ASSERT_TRUE(sockets.Connect(4, "127.0.0.1", ntohs(listenAt.sin_port)).ok());
  driver_.Pump();
  if (sockets[4].State() == kSckConnected) {
    GTEST_SKIP() << "the host accepts connections beyond the listen queue";
  }
  // 20999 is one millisecond short of the 21000 allowed and must raise nothing; the single step
  // after it reaches the limit exactly.
  driver_.StepClock(20999);
  EXPECT_TRUE(errors.empty());
  driver_.StepClock(1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], 4 * 100000 + 10060);
  EXPECT_EQ(sockets[4].State(), kSckClosed);
  for (int c : fillers) close(c);
  close(full);
}

TEST_F(FormsCommTest, EventsRunOnUnderAModalForm) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EventLoop& loop = FormsEventLoop();
  std::string got;
  WatchId watch = loop.AddWatch(fds[0], kIoReadable, [&](unsigned) {
    char buffer[16];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  });
  int ticks = 0;
  // Repeats every 50 ms, so the 200 ms stepped below bring it round 4 times. The single timer of
  // 120 ms falls due once in the same span.
  TimerId timer = loop.AddTimer(50, true, [&] { ++ticks; });
  int once = 0;
  loop.AddTimer(120, false, [&] { ++once; });
  TestForm dialog("frmModal");
  dialog.cmdOK.OnClick = [&] { dialog.Hide(); };
  // Show with kModal returns only when the form is hidden, so everything meant to happen under the
  // dialog is scripted beforehand. The script ends by pressing OK, whose handler hides the form.
  driver_.ScriptForm("frmModal", [&](Form&) {
    ASSERT_EQ(write(fds[1], "hi", 2), 2);
    PumpUntil([&] { return got == "hi"; });
    driver_.StepClock(200);
    driver_.Press(dialog.cmdOK);
  });
  std::int64_t before = loop.NowMs();
  dialog.Show(kModal);
  EXPECT_EQ(got, "hi");
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(once, 1);
  // Exactly the 200 stepped: the pumping that waited for the pipe did not move the loop's clock.
  EXPECT_EQ(loop.NowMs() - before, 200);
  // The callbacks refer to this test's local variables, so the timer and the watch must go before
  // the test returns, and the watch before its descriptor is closed.
  loop.RemoveTimer(timer);
  loop.RemoveWatch(watch);
  close(fds[0]);
  close(fds[1]);
  EXPECT_TRUE(driver_.Failures().empty());
}

}  // namespace
}  // namespace korv
