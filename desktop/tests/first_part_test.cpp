// A new shop's first part taken to its machines by the road docs/first-part.md
// writes down, step by step and key by key: a site made by
// scripts/make-shared-installation.sh, a Burny machine on the shop-floor
// PC's serial line and one on the network, each with its queue and post
// processor; a production folder made in the system manager; a profile and
// a component of it drawn in the design program; a nest of the component
// posted to each machine's queue in the nesting program; and each tape
// served by the DNC server to its control as the control asks for it.

// The nesting program's headers before the X headers, whose macros (Status)
// clash with them.
#include "nest/postproc/nest_post_processor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "e2e/burny_control.h"
#include "e2e/soak/burny_tcp_control.h"
#include "platform/testing/pseudo_terminal.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSysManTitle = "2.03 - Korvaline System Manager";
constexpr const char* kCreateFolderTitle = "Create Korvaline Directory";
constexpr const char* kThicknessTitle = "Enter Thickness  for order1 Directory";
constexpr const char* kMaterialListTitle = "Edit ";
constexpr const char* kSaveListTitle = "Save Material List file";
constexpr const char* kDesignTitle = "Design - ";
constexpr const char* kRectangleTitle = "Rectangular Profile";
constexpr const char* kNameDesignTitle = "Name Design";
constexpr const char* kNewComponentTitle = "New Component";
constexpr const char* kNestTitle = "Nest - ";
constexpr const char* kAddTitle = "Select Component to Add";
constexpr const char* kSelectPostTitle = "Select Post Processor";
constexpr const char* kOptionsTitle = "Post Processor Options";
constexpr const char* kLibrary = "kelvane";
constexpr const char* kComponentTemplate = "COMPONEN";
constexpr int kComponentName = 140;
constexpr int kComponentFolders = 144;
constexpr const char* kNewNestTemplate = "NEWNEST";
constexpr int kOk = 1;

// The lines the page has a shop add to its files, as the page shows them
// (the network machine's address is the test's own).
constexpr const char* kPostProcessors =
    "[PostProcessors]\r\nPostProc1=Burny,1\r\nPostProc2=Burny Cell2,1\r\n[PostProc2]\r\nJobQName=Cell2\r\n";
constexpr const char* kQueueNames = "Cell2=1\r\n";

// The first CR LF line of `text` that holds `part` (in any case); empty
// when none does.
std::string LineHolding(const std::string& text, const std::string& part) {
  const std::size_t at = LowerAscii(text).find(LowerAscii(part));
  if (at == std::string::npos) return {};
  const std::size_t begin = text.rfind('\n', at);
  const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
  const std::size_t end = text.find("\r\n", at);
  return text.substr(from, (end == std::string::npos ? text.size() : end) - from);
}

// The file `name` in folder `folder`, in any case, as the programs find
// it.
std::optional<fs::path> FileNamed(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (LowerAscii(entry.path().filename().string()) == LowerAscii(name)) return entry.path();
  }
  return std::nullopt;
}

// The folder `name` of the production folder `folder` (comp, nest, tape),
// in any case.
fs::path Sub(const fs::path& folder, const std::string& name) {
  return FileNamed(folder, name).value_or(folder / name);
}

class FirstPartTest : public DesktopTest {
 protected:
  fs::path Shared() const { return fs::path(ScratchDir()) / "network" / "n"; }
  fs::path Root() const { return Shared() / "nest"; }
  fs::path Queue() const { return Root() / "system" / "jobqueue.dat"; }
  fs::path Folder() const { return Sub(Root() / "user" / "prod", "order1"); }
  fs::path Windows(const std::string& station) const { return fs::path(ScratchDir()) / station / "windows"; }

  void MakeWorkstation(const std::string& station) {
    fs::create_directories(Shared());
    std::string said;
    const int code = RunToEnd({std::string(KORV_SOURCE_DIR) + "/scripts/make-shared-installation.sh",
                               Shared().string(), station, Windows(station).string()},
                              {}, &said);
    ASSERT_EQ(code, 0) << said;
  }
  static void Append(const fs::path& file, const std::string& lines) {
    testing::WriteFileBytes(file, testing::ReadFileBytes(file) + lines);
  }

  // `program` started on workstation `station`, its main window (titled
  // from `title` on) taking the keys.
  TopWindow StartWithKeysOn(const std::string& station, const std::string& program, const std::string& title,
                            const std::vector<std::string>& arguments = {}) {
    StartOn(Windows(station).string(), program, arguments);
    TopWindow main = WaitForWindow(title, true);
    if (main.id != 0 && !WaitForKeysIn(main)) ADD_FAILURE() << "no keys in " << title << "\n" << Diagnose();
    return main;
  }
  // Waits for the dialog `title` to take the keys.
  TopWindow DialogWithKeys(const std::string& title) {
    TopWindow dialog = WaitForWindow(title);
    if (dialog.id != 0 && !WaitForActive(title)) ADD_FAILURE() << "no keys in " << title << "\n" << Diagnose();
    return dialog;
  }

  // The nesting program's steps: a new nest `nest` of a 2000 x 1000 plate,
  // the component added and put down at the plate's middle, the nest saved
  // and posted by the post processor `below` lines under the first one of
  // the list, To Job Queue ticked as the dialog opens, and saved again with
  // its program number. The job's line in the queue.
  std::string NestAndPost(const std::string& nest, int below) {
    TopWindow plate = NewNestPlateDialog(nest);
    if (plate.id == 0) return {};
    ClickTemplateControl(plate, kLibrary, kNewNestTemplate, kOk);
    if (!WaitForTitleWith(kNestTitle, nest + ".nst")) {
      ADD_FAILURE() << "no nest " << nest << "\n" << Diagnose();
      return {};
    }
    const TopWindow main = WaitForWindow(kNestTitle, true);
    EXPECT_TRUE(WaitForKeysIn(main)) << Diagnose();
    input().Key("Insert");
    const TopWindow adding = DialogWithKeys(kAddTitle);
    if (adding.id == 0) return {};
    const ScreenRect name = TemplateControl(adding, kLibrary, kComponentTemplate, kComponentName);
    input().Click(name.CentreX(), name.CentreY());
    input().Key("ctrl+a");
    input().Type("BRACKET1");
    input().Key("Return");
    EXPECT_TRUE(WaitForWindowGone(kAddTitle)) << Diagnose();
    EXPECT_TRUE(WaitForKeysIn(main)) << Diagnose();
    input().Click(main.client.CentreX(), main.client.CentreY());
    input().Key("ctrl+s");
    if (!WaitFor([&] { return FileNamed(Sub(Folder(), "nest"), nest + ".nst").has_value(); })) {
      ADD_FAILURE() << "the nest was not saved in order1\n" << Diagnose();
      return {};
    }
    Menu("n", "p");
    DialogWithKeys(kSelectPostTitle);
    for (int i = 0; i < below; ++i) input().Key("Down");
    input().Key("Return");
    DialogWithKeys(kOptionsTitle);
    input().Key("Return");
    std::string job;
    if (!WaitFor([&] { return !(job = LineHolding(testing::ReadFileBytes(Queue()), nest + ".TAP,")).empty(); })) {
      ADD_FAILURE() << "no job for " << nest << " in the queue\n" << testing::ReadFileBytes(Queue()) << Diagnose();
    }
    EXPECT_TRUE(WaitForKeysIn(main)) << Diagnose();
    // The nest now holds its program number: saved with it.
    input().Key("ctrl+s");
    EXPECT_TRUE(WaitFor([&] {
      const auto now = FindWindowStartingWith(display(), kNestTitle);
      return now && now->title.find('*') == std::string::npos;
    })) << "the nest was not saved with its number\n" << Diagnose();
    return job;
  }
};

// What a tape's control is sent of it: the tape of job line `job`, without
// its header lines.
std::string SentOfTape(const fs::path& folder, const std::string& job) {
  const std::size_t slash = job.rfind('\\');
  const std::size_t comma = job.find(',', slash);
  const std::optional<fs::path> tape = FileNamed(Sub(folder, "tape"), job.substr(slash + 1, comma - slash - 1));
  return tape ? e2e::WithoutHeaderLines(testing::ReadFileBytes(*tape)) : std::string();
}

TEST_F(FirstPartTest, ANewShopsFirstPartGoesToASerialAndANetworkMachine) {
  // The site: a programming PC and two shop-floor PCs, one for the serial
  // machine and one for the network machine.
  for (const char* station : {"design1", "shopfloor", "cell2"}) ASSERT_NO_FATAL_FAILURE(MakeWorkstation(station));

  // The machines and their queues: the post processors of the programming
  // PC, the job queue manager's queues, the serial line of the shop floor
  // and the network machine's DNC server.
  Append(Windows("design1") / "dedever32.ini", kPostProcessors);
  Append(Windows("design1") / "jobqueue.ini", kQueueNames);
  e2e::SimulatedBurnyControl serial;
  ASSERT_TRUE(serial.ok());
  testing::MapComPort(Windows("shopfloor"), 1, serial.device());
  soak::BurnyTcpControl network;
  ASSERT_TRUE(network.Listen());
  testing::WriteFileBytes(Windows("cell2") / "jobqueue32.ini",
                          "[JobQueue]\r\nUpLoadDirectory=upload\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n"
                          "[Multi]\r\nSwitchType=WIFI\r\nPort1=Burny,Cell2,127.0.0.1," +
                              std::to_string(network.port()) + "\r\n");

  // The production folder, in the system manager: Production Data, a
  // folder of the list, Create..., its name, and its material list closed.
  TopWindow manager = StartWithKeysOn("design1", "quennet", kSysManTitle);
  ASSERT_NE(manager.id, 0u);
  for (int i = 0; i < 4; ++i) input().Key("Tab");
  input().Key("Down");
  input().Key("Tab");
  input().Key("Down");
  input().Key("Return");
  ASSERT_NE(DialogWithKeys(kCreateFolderTitle).id, 0u);
  input().Type("order1");
  input().Key("Return");
  ASSERT_NE(DialogWithKeys(kThicknessTitle).id, 0u);
  input().Type("20");
  input().Key("Return");
  const TopWindow materials = WaitForWindow(kMaterialListTitle, true);
  ASSERT_NE(materials.id, 0u);
  ASSERT_TRUE(WaitForActive(materials.title)) << Diagnose();
  input().Key("alt+c");
  ASSERT_NE(DialogWithKeys(kSaveListTitle).id, 0u);
  input().Key("Return");
  ASSERT_TRUE(WaitForActive(kSysManTitle)) << Diagnose();
  input().Key("Escape");
  ASSERT_TRUE(WaitForWindowGone(kSysManTitle)) << Diagnose();
  ASSERT_TRUE(fs::is_directory(Sub(Folder(), "comp"))) << "no production folder order1: " << Folder();

  // The profile: Profile/Standard/Rectangle, a click where its corner goes,
  // its length and height.
  ASSERT_NE(StartWithKeysOn("design1", "calvory", kDesignTitle).id, 0u);
  input().Key("f");
  input().Key("alt+r");
  ASSERT_TRUE(WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value()) << Diagnose();
  input().Key("t");
  input().Key("r");
  ASSERT_TRUE(WaitFor([&] { return !TopmostPopup(display()).has_value(); })) << Diagnose();
  const TopWindow design = WaitForWindow(kDesignTitle, true);
  ASSERT_TRUE(WaitForKeysIn(design)) << Diagnose();
  input().Click(design.client.CentreX(), design.client.CentreY());
  ASSERT_NE(DialogWithKeys(kRectangleTitle).id, 0u);
  input().Type("400");
  input().Key("Tab");
  input().Type("200");
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kRectangleTitle)) << Diagnose();
  ASSERT_TRUE(WaitForKeysIn(design)) << Diagnose();
  input().Key("a");
  std::optional<ScreenRect> drawn;
  std::optional<ScreenRect> before;
  ASSERT_TRUE(WaitFor([&] {
    before = drawn;
    drawn = InkedBox(display(), design.client, InProfileBlue);
    return drawn && before && drawn->x == before->x && drawn->width == before->width &&
           drawn->width > design.client.width / 3;
  })) << "the rectangle is not drawn across the window\n" << Diagnose();

  // The component: Component/New, the design's name, the production folder
  // and the component's name; a click on the rectangle makes it the major
  // profile; the design saved.
  Menu("c", "n");
  ASSERT_NE(DialogWithKeys(kNameDesignTitle).id, 0u);
  input().Key("ctrl+a");
  input().Type("bracket");
  input().Key("Return");
  const TopWindow naming = DialogWithKeys(kNewComponentTitle);
  ASSERT_NE(naming.id, 0u);
  ClickTemplateControl(naming, kLibrary, kComponentTemplate, kComponentFolders);
  ASSERT_TRUE(WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value())
      << "the folder list did not open\n" << Diagnose();
  input().Key("Down");
  input().Key("Return");
  ASSERT_TRUE(WaitFor([&] { return !TopmostPopup(display()).has_value(); })) << Diagnose();
  ClickTemplateControl(naming, kLibrary, kComponentTemplate, kComponentName);
  input().Key("ctrl+a");
  input().Type("BRACKET1");
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kNewComponentTitle)) << Diagnose();
  ASSERT_TRUE(WaitForKeysIn(design)) << Diagnose();
  input().Click(drawn->x, drawn->CentreY());
  input().Key("ctrl+s");
  ASSERT_TRUE(WaitFor([&] { return FileNamed(Sub(Folder(), "comp"), "bracket1.cmp").has_value(); }))
      << "no BRACKET1.cmp in order1\n" << Diagnose();
  input().Key("alt+F4");
  ASSERT_TRUE(WaitForWindowGone(kDesignTitle, true)) << Diagnose();

  // The nests: one posted to the serial machine's queue, the first post
  // processor of the list, and one to the network machine's, the second.
  ASSERT_NE(StartWithKeysOn("design1", "pellion", kNestTitle).id, 0u);
  const std::string serialJob = NestAndPost("first", 0);
  ASSERT_FALSE(serialJob.empty());
  const std::string networkJob = NestAndPost("second", 1);
  ASSERT_FALSE(networkJob.empty());
  const std::string queue = testing::ReadFileBytes(Queue());
  EXPECT_LT(queue.find("[Burny]"), queue.find(serialJob)) << queue;
  EXPECT_LT(queue.find("[Cell2]"), queue.find(networkJob)) << queue;

  // The serial machine: the shop floor's DNC server, and the control asking
  // for the program by its number.
  const std::string serialId = serialJob.substr(0, serialJob.find('='));
  const std::string serialTape = SentOfTape(Folder(), serialJob);
  ASSERT_FALSE(serialTape.empty());
  StartOn(Windows("shopfloor").string(), "yarlow");
  ASSERT_NE(WaitForWindow("DNC Server - ", true).id, 0u);
  std::string received;
  const auto serialDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kWindowWaitMs);
  while (received.empty() && std::chrono::steady_clock::now() < serialDeadline) {
    serial.RequestDownload(serialId);
    received = serial.Receive(3000);
  }
  while (received.size() < serialTape.size()) {
    const std::string more = serial.Receive(kWindowWaitMs);
    if (more.empty()) break;
    received += more;
  }
  serial.Send(std::string(1, e2e::kDc4));
  EXPECT_EQ(received, serialTape);

  // The network machine: the DNC server of cell2 connects to it, and the
  // control asks the same way.
  const std::string networkId = networkJob.substr(0, networkJob.find('='));
  const std::string networkTape = SentOfTape(Folder(), networkJob);
  ASSERT_FALSE(networkTape.empty());
  StartOn(Windows("cell2").string(), "yarlow");
  const auto deadline = soak::SteadyClock::now() + std::chrono::milliseconds(2 * kWindowWaitMs);
  ASSERT_TRUE(network.Accept(deadline)) << "the DNC server did not connect\n" << Diagnose();
  ASSERT_TRUE(network.Send("DOWNLOAD PROGRAM:" + networkId + "\r", deadline));
  std::string arrived;
  while (arrived.size() < networkTape.size() &&
         network.Receive(arrived, deadline) == soak::BurnyTcpControl::Arrival::kBytes) {
  }
  network.Send(std::string(1, e2e::kDc4), deadline);
  EXPECT_EQ(arrived, networkTape);

  // Each job marked sent once, and the transfer logged on the drive.
  for (const std::string& id : {serialId, networkId}) {
    EXPECT_TRUE(WaitFor([&] {
      return LineHolding(testing::ReadFileBytes(Queue()), id + "=").find(", 1,") != std::string::npos;
    })) << testing::ReadFileBytes(Queue());
    const fs::path log = Root() / "YARLOW.LOG";
    EXPECT_TRUE(WaitFor([&] {
      return fs::exists(log) && testing::ReadFileBytes(log).find("Sent Program " + id) != std::string::npos;
    })) << "no transfer of " << id << " logged";
  }
}

}  // namespace
}  // namespace korv::desktop
