// A machine whose upload the server refuses (a name it will not store) or
// abandons (a full drive, a line no control sends) may send the rest of it
// all the same. The server takes that rest as part of the refusal: nothing
// more is logged or sent for it, and the machine's next upload, sent a
// moment after the rest, is stored, on a serial line and on TCP.
#include <gtest/gtest.h>

#include <functional>

#include "dnc/tests/core/linked_machine.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv::dnctest {
namespace {

// What the test dialogue answers a refused upload with.
const std::string kRefusalAnswer(1, '\x04');

// Upload lines as the test dialogue's machine sends them (CR-ended).
std::string UploadLines(size_t bytes, const std::string& tag) {
  std::string lines;
  for (int i = 0; lines.size() < bytes; ++i) lines += "N" + std::to_string(i) + " G01 X" + tag + std::to_string(i % 997) + " Y1\r";
  return lines;
}

std::string Stored(const std::string& lines) {
  std::string file;
  for (char c : lines) file += c == '\r' ? std::string("\r\n") : std::string(1, c);
  return file;
}

const std::string kUploads = "c:\\vendrake\\user\\prod\\UPL\\tape\\";

// The ways a server refuses or abandons an upload.
struct Refusal {
  const char* name;
  std::string request;
  // The upload's first lines, sent with its request.
  std::string firstLines;
  // The step of the drive's writes that finds it full (0: none).
  int fullAtStep;
  std::vector<std::string> logged;  // the refused upload's log lines, from their start
};

std::vector<Refusal> Refusals() {
  const std::string longLine(kMaxTapeLineLength + 1, 'L');
  return {
      {"refused name", "UPLOAD PROGRAM ..\\X\r", "", 0, {"Upload Refused, Invalid Program Name.. ..\\X"}},
      // The upload's file is made; its first write finds the drive full.
      {"drive full", "UPLOAD PROGRAM 71\r", "N0\r", 2,
       {"Receiving Program.. 71", "Upload File Error.. " + kUploads + "71.udl: cannot write "}},
      {"line too long", "UPLOAD PROGRAM 72\r", "N0\r" + longLine + "\r", 0,
       {"Receiving Program.. 72", "Upload File Error.. " + kUploads + "72.udl: a line longer than 4096 characters"}},
  };
}

class RefusedUploadTest : public LinkedMachineTest {
 protected:
  // Sends `bytes` (a refused upload's request and first lines, and what the
  // machine sends with them) under the refusal's drive, until the machine
  // has its answer.
  void SendRefused(const Refusal& refusal, const std::string& bytes) {
    const size_t receivedFrom = Received().size();
    WriteFaultPlan plan;
    plan.failAtStep = refusal.fullAtStep;
    plan.failErrno = ENOSPC;
    ScopedWriteFaultPlan installed(plan);
    Send(bytes);
    ASSERT_TRUE(StepUntil([&] { return Received().size() > receivedFrom; })) << LogBytes();
  }
  // For each refusal in turn, from a fresh log and answer: `send` sends
  // the refused upload and the machine's next one, named `name` with
  // `lines` (names counted from `firstName`), which must then be stored.
  void ForEachRefusal(int firstName,
                      const std::function<void(const Refusal&, const std::string&, const std::string&)>& send) {
    int next = firstName;
    for (const Refusal& c : Refusals()) {
      SCOPED_TRACE(c.name);
      const size_t logFrom = PortLog().size();
      const size_t receivedFrom = Received().size();
      const std::string good = UploadLines(2048, "B");
      const std::string name = std::to_string(next++);
      ASSERT_NO_FATAL_FAILURE(send(c, name, good));
      ExpectStoredAfterRefusal(c, name, good, logFrom, receivedFrom);
    }
  }
  // The upload `name` is stored with `lines`, the log holds the refusal
  // and then that upload from `logFrom` on, and the machine was told once,
  // when its upload was refused, from `receivedFrom` on.
  void ExpectStoredAfterRefusal(const Refusal& refusal, const std::string& name, const std::string& lines,
                                size_t logFrom, size_t receivedFrom) {
    const std::filesystem::path stored = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / (name + ".udl");
    ASSERT_TRUE(StepUntil([&] { return std::filesystem::exists(stored) && server_->state().ActiveCount == 0; }))
        << LogBytes();
    EXPECT_TRUE(testing::ReadFileBytes(stored) == Stored(lines));
    EXPECT_EQ(Received().substr(receivedFrom), kRefusalAnswer);
    std::vector<std::string> logged = PortLog();
    logged.erase(logged.begin(), logged.begin() + static_cast<long>(logFrom));
    std::vector<std::string> expected = refusal.logged;
    expected.push_back("Receiving Program.. " + name);
    expected.push_back("Received Program " + name);
    EXPECT_EQ(logged.size(), expected.size()) << LogBytes();
    for (size_t i = 0; i < std::min(logged.size(), expected.size()); ++i) {
      EXPECT_EQ(logged[i].substr(0, expected[i].size()), expected[i]);
    }
  }
};

TEST_P(RefusedUploadTest, TheRestOfARefusedUploadGoesWithItAndTheNextUploadIsStored) {
  StartServer("[System]\r\nFileVersion=1\r\n");
  ForEachRefusal(80, [&](const Refusal& c, const std::string& name, const std::string& lines) {
    ASSERT_NO_FATAL_FAILURE(SendRefused(c, c.request + c.firstLines));
    // The machine sends the rest of its upload, 256 KB, regardless; then,
    // 0.3 s after, its next one.
    Stream(UploadLines(256 << 10, "A") + "EOF\r");
    Step(300);
    Send("UPLOAD PROGRAM " + name + "\r" + lines + "EOF\r");
  });
  EXPECT_EQ(testing::AtomicTempFilesIn(DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape"),
            std::vector<std::filesystem::path>{});
}

// A busy server reads a short refused upload and the machine's next upload
// at once: the next one is in the port's input, or among the lines the
// dialogue took, when the refusal lets the port go.
TEST_P(RefusedUploadTest, AnUploadThatCameWithARefusedOneIsStored) {
  StartServer("[System]\r\nFileVersion=1\r\n");
  ForEachRefusal(90, [&](const Refusal& c, const std::string& name, const std::string& lines) {
    SendRefused(c, c.request + c.firstLines + UploadLines(200, "A") + "EOF\r" + "UPLOAD PROGRAM " + name + "\r" + lines +
                       "EOF\r");
  });
}

INSTANTIATE_TEST_SUITE_P(Links, RefusedUploadTest,
                         ::testing::Values(Link::kSingle, Link::kTwin, Link::kTcp),
                         [](const ::testing::TestParamInfo<Link>& info) { return LinkName(info.param); });

}  // namespace
}  // namespace korv::dnctest
