// A new shop's first part taken to its machines by the road docs/first-part.md
// writes down, done as the page says: the test reads the page and follows
// it. The site is made by the script lines of the page; the settings the
// page has a shop add go into the workstations' files as it gives them
// (the serial line and the network control's address made the test's
// own); and every key list of the page is done in turn, action by action,
// on a private desktop: a production folder made in the system manager, a
// plate with a slot and two holes drawn in the design program and made a
// component with its minor profiles, a nest of it posted to each machine's
// queue in the nesting program, and the DNC servers started. Then each
// control asks for its program as the page says, a Burny control on the
// shop floor's serial line and a Farley control on the network, and each
// tape is read back by the tape viewer's own reader and held against the
// part: the outline with its corner radii, the slot and the holes where
// they were drawn, each cut whole with the kerf on the scrap side.

// The tape reader's and Qt's headers before the X headers, whose macros
// (Status) clash with them.
#include "tapetools/tape/tape_loader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/wait_for.h"
#include "e2e/burny_control.h"
#include "e2e/soak/burny_tcp_control.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCoordTitle = "Co-ordinate Entry";

// ---------------------------------------------------------------------------
// The page: its fenced blocks, each with the words of its opening line.

struct PageBlock {
  std::vector<std::string> info;  // "keys"; "ini", "append", station, file; "sh"
  std::vector<std::string> lines;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<PageBlock> ReadPage() {
  std::istringstream page(testing::ReadFileBytes(fs::path(KORV_SOURCE_DIR) / "docs" / "first-part.md"));
  std::vector<PageBlock> blocks;
  bool inside = false;
  for (std::string line; std::getline(page, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("```", 0) == 0) {
      inside = !inside;
      if (inside) blocks.push_back({Words(line.substr(3)), {}});
      continue;
    }
    if (inside) blocks.back().lines.push_back(line);
  }
  return blocks;
}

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

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// ---------------------------------------------------------------------------
// The tapes, read back by the tape viewer's reader: the cut moves, and the
// part they cut.

struct CutArc {
  CPoint centre;
  double radius = 0;
  double sweep = 0;  // degrees
  bool clockwise = false;
  int kerf = 0;      // 1 left, 2 off, 3 right, 0 none given
};

double Degrees(double radians) { return radians * 180 / M_PI; }

// The arcs the tape cuts (solid, the tool on), their sweep from their points
// (a whole circle when they start where they end).
std::vector<CutArc> CutArcs(const std::string& tape, std::string* dialect) {
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  *dialect = LoadTapeText(tape, entities, switches);
  std::vector<CutArc> arcs;
  for (const auto& entity : entities) {
    const auto* arc = dynamic_cast<const CArc*>(entity.get());
    if (arc == nullptr || arc->AAttribute.AStyle != kStyleSolid || arc->AAttribute.AWidth != 2) continue;
    CutArc cut;
    cut.centre = arc->ACentre;
    cut.radius = std::hypot(arc->AStart.X - arc->ACentre.X, arc->AStart.Y - arc->ACentre.Y);
    cut.clockwise = arc->ADirection == 1;
    cut.kerf = arc->AAttribute.AKerf;
    const double from = std::atan2(arc->AStart.Y - arc->ACentre.Y, arc->AStart.X - arc->ACentre.X);
    const double to = std::atan2(arc->AEnd.Y - arc->ACentre.Y, arc->AEnd.X - arc->ACentre.X);
    double sweep = Degrees(cut.clockwise ? from - to : to - from);
    while (sweep <= 1e-6) sweep += 360;
    cut.sweep = sweep;
    arcs.push_back(cut);
  }
  return arcs;
}

// Arcs of one circle: the same centre and radius.
struct Circle {
  CPoint centre;
  double radius = 0;
  double sweep = 0;
  std::vector<CutArc> arcs;
};

std::vector<Circle> Circles(const std::vector<CutArc>& arcs, double radius) {
  constexpr double kSame = 0.15;
  std::vector<Circle> circles;
  for (const CutArc& arc : arcs) {
    if (std::fabs(arc.radius - radius) > kSame) continue;
    auto found = std::find_if(circles.begin(), circles.end(), [&](const Circle& c) {
      return std::hypot(c.centre.X - arc.centre.X, c.centre.Y - arc.centre.Y) <= kSame;
    });
    if (found == circles.end()) found = circles.insert(circles.end(), Circle{arc.centre, arc.radius, 0, {}});
    found->sweep += arc.sweep;
    found->arcs.push_back(arc);
  }
  std::sort(circles.begin(), circles.end(), [](const Circle& a, const Circle& b) {
    return a.centre.X != b.centre.X ? a.centre.X < b.centre.X : a.centre.Y < b.centre.Y;
  });
  return circles;
}

// Whether an arc's kerf lies towards its centre: on the left of a
// counter-clockwise cut, on the right of a clockwise one.
bool KerfTowardsCentre(const CutArc& arc) { return arc.kerf == (arc.clockwise ? 3 : 1); }
bool KerfAwayFromCentre(const CutArc& arc) { return arc.kerf == (arc.clockwise ? 1 : 3); }

// The part of the page, as its tape cuts it: a 300 x 150 plate with 10 mm
// corner radii, a slot of centre distance 20 and width 20 whose first end's
// centre is at 60,75, and holes of radius 6 at 200,75 and 250,75 (from the
// plate's bottom left corner). Each hole and slot end is cut whole with the
// kerf inside it (the scrap), each corner with the kerf outside the part.
void ExpectTapeCutsThePart(const std::string& tape, const std::string& wantedDialect) {
  constexpr double kAt = 0.15;
  std::string dialect;
  const std::vector<CutArc> arcs = CutArcs(tape, &dialect);
  ASSERT_EQ(dialect, wantedDialect) << tape;
  std::vector<Circle> tens = Circles(arcs, 10);
  std::vector<Circle> corners;
  std::vector<Circle> slotEnds;
  for (const Circle& c : tens) (c.sweep > 135 ? slotEnds : corners).push_back(c);
  ASSERT_EQ(corners.size(), 4u) << "the four rounded corners\n" << tape;
  double left = corners[0].centre.X;
  double bottom = corners[0].centre.Y;
  for (const Circle& c : corners) {
    left = std::min(left, c.centre.X - 10);
    bottom = std::min(bottom, c.centre.Y - 10);
  }
  const auto expectAt = [&](const Circle& c, double x, double y, const char* what) {
    EXPECT_NEAR(c.centre.X - left, x, kAt) << what;
    EXPECT_NEAR(c.centre.Y - bottom, y, kAt) << what;
  };
  const double cornerAt[4][2] = {{10, 10}, {10, 140}, {290, 10}, {290, 140}};
  for (int i = 0; i < 4; ++i) {
    expectAt(corners[static_cast<std::size_t>(i)], cornerAt[i][0], cornerAt[i][1], "corner");
    EXPECT_NEAR(corners[static_cast<std::size_t>(i)].sweep, 90, 0.5) << "corner";
    for (const CutArc& arc : corners[static_cast<std::size_t>(i)].arcs) {
      EXPECT_TRUE(KerfAwayFromCentre(arc)) << "the kerf of the outline lies outside the part: " << arc.kerf;
    }
  }
  ASSERT_EQ(slotEnds.size(), 2u) << "the slot's two round ends\n" << tape;
  expectAt(slotEnds[0], 60, 75, "slot");
  expectAt(slotEnds[1], 80, 75, "slot");
  const std::vector<Circle> holes = Circles(arcs, 6);
  ASSERT_EQ(holes.size(), 2u) << "the two holes\n" << tape;
  expectAt(holes[0], 200, 75, "hole");
  expectAt(holes[1], 250, 75, "hole");
  for (const std::vector<Circle>* inner : std::vector<const std::vector<Circle>*>{&slotEnds, &holes}) {
    for (const Circle& c : *inner) {
      EXPECT_GE(c.sweep, inner == &holes ? 359.9 : 179.9) << "cut whole";
      for (const CutArc& arc : c.arcs) {
        EXPECT_TRUE(KerfTowardsCentre(arc)) << "the kerf of a hole or slot lies inside it: " << arc.kerf;
      }
    }
  }
}

// What a tape's control is sent of it: the tape of job line `job`, without
// its header lines.
std::string SentOfTape(const fs::path& folder, const std::string& job) {
  const std::size_t slash = job.rfind('\\');
  const std::size_t comma = job.find(',', slash);
  const std::optional<fs::path> tape = FileNamed(Sub(folder, "tape"), job.substr(slash + 1, comma - slash - 1));
  return tape ? e2e::WithoutHeaderLines(testing::ReadFileBytes(*tape)) : std::string();
}

// A Farley message's check character, as the control works it out: the
// negated sum of the message's character codes in seven bits, 64 added when
// 32 or less, less 1.
char FarleyCheck(const std::string& message) {
  unsigned sum = 0;
  for (char c : message) sum += static_cast<unsigned char>(c);
  unsigned value = (0u - sum) & 127u;
  if (value <= 32) value += 64;
  return static_cast<char>(value - 1);
}

std::string FarleyMessage(const std::string& message) { return message + FarleyCheck(message) + "\r"; }

// ---------------------------------------------------------------------------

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

  // A settings block of the page: its lines added at the end of the
  // station's file, or the file written with them, with CR LF line ends.
  static void PutSettings(const PageBlock& block, const fs::path& file, const std::string& lines) {
    const std::string text = Replaced(lines, "\n", "\r\n");
    if (block.info[1] == "write") {
      testing::WriteFileBytes(file, text);
      return;
    }
    std::string before = fs::exists(file) ? testing::ReadFileBytes(file) : std::string();
    if (!before.empty() && before.back() != '\n') before += "\r\n";
    testing::WriteFileBytes(file, before + text);
  }

  // ---- The actions of the page's key lists.

  // The window of an `in` line: the topmost viewable one whose title
  // starts with `title`, another than the one before when the `in` line
  // before named the same title, once it has the keys (and, a main window,
  // once what it shows has settled).
  void In(const std::string& title) {
    const Window before = title == inTitle_ ? current_.id : 0;
    std::optional<TopWindow> found = WaitForValue<TopWindow>([&]() -> std::optional<TopWindow> {
      std::optional<TopWindow> top;
      for (const TopWindow& w : ManagedWindows(display())) {
        if (w.viewable && w.client.width > 1 && w.id != before && w.title.rfind(title, 0) == 0) top = w;
      }
      return top;
    });
    ASSERT_TRUE(found.has_value()) << "no window \"" << title << "\" came up\n" << Diagnose();
    ASSERT_TRUE(WaitForKeysIn(*found)) << "no keys in " << title << "\n" << Diagnose();
    current_ = *found;
    inTitle_ = title;
    // Back in a program's main window, the person waits for it to show
    // what the step did (a post run draws its path) before going on.
    if (InMainWindow()) SettledScreen(current_.client);
  }

  // A key of the page as the X server names it: Enter, Esc, Alt+R, Ctrl+S,
  // a letter (pressed without Shift).
  static std::string KeyName(const std::string& word) {
    const std::size_t plus = word.rfind('+');
    std::string modifiers = plus == std::string::npos ? std::string() : LowerAscii(word.substr(0, plus + 1));
    std::string key = plus == std::string::npos ? word : word.substr(plus + 1);
    if (key == "Enter") key = "Return";
    if (key == "Esc") key = "Escape";
    if (key.size() == 1) key = LowerAscii(key);
    return modifiers + key;
  }

  bool InMainWindow() const { return current_.id != 0 && current_.transientFor == 0; }
  // The main windows with a menu bar, where Alt and a letter open a menu
  // (elsewhere it is a dialog's mnemonic).
  bool InMenuWindow() const {
    return InMainWindow() && (current_.title.rfind("Design - ", 0) == 0 || current_.title.rfind("Nest - ", 0) == 0);
  }

  void Press(const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::string key = KeyName(keys[i]);
      const bool menu = InMenuWindow() && key.rfind("alt+", 0) == 0 && key.size() == 5;
      input().Key(key);
      if (menu) {
        // The menu, and its items by their letters once it is up.
        ASSERT_TRUE(WaitForValue<ScreenRect>([&] { return TopmostPopup(display()); }).has_value())
            << "the menu of " << keys[i] << " did not open\n" << Diagnose();
        for (++i; i < keys.size(); ++i) input().Key(KeyName(keys[i]));
        ASSERT_TRUE(WaitFor([&] { return !TopmostPopup(display()).has_value(); }))
            << "the menu stayed open\n" << Diagnose();
        return;
      }
      if (key == "alt+F4") {
        ASSERT_TRUE(WaitFor([&] {
          const std::vector<TopWindow> windows = ManagedWindows(display());
          return std::none_of(windows.begin(), windows.end(), [&](const TopWindow& w) { return w.id == current_.id; });
        })) << current_.title << " did not close\n" << Diagnose();
        current_ = {};
        inTitle_.clear();
      } else if (key == "ctrl+s" && InMainWindow()) {
        // Saved once the title no longer marks the document changed.
        ASSERT_TRUE(WaitFor([&] {
          const std::vector<TopWindow> windows = ManagedWindows(display());
          return std::any_of(windows.begin(), windows.end(), [&](const TopWindow& w) {
            return w.id == current_.id && w.title.find('*') == std::string::npos;
          });
        })) << "Ctrl+S did not save " << current_.title << "\n" << Diagnose();
      }
    }
  }

  // A point typed in the design program's drawing: its first figure opens
  // Co-ordinate Entry, the rest goes in (a comma to the Y field), Alt+A
  // makes both absolute, Alt+C the system XY and Enter takes it.
  void TypePoint(const std::string& point) {
    ASSERT_FALSE(point.empty());
    input().Type(point.substr(0, 1));
    const TopWindow dialog = WaitForWindow(kCoordTitle);
    ASSERT_NE(dialog.id, 0u);
    ASSERT_TRUE(WaitForActive(kCoordTitle)) << Diagnose();
    input().Type(point.substr(1));
    input().Key("alt+a");
    input().Key("alt+c");
    input().Key("Return");
    ASSERT_TRUE(WaitForWindowGone(kCoordTitle)) << Diagnose();
    // The keys go back to the drawing, or to the dialog the point opened.
    ASSERT_TRUE(WaitFor([&] {
      const std::optional<TopWindow> active = ActiveWindow(display());
      return active && active->title != kCoordTitle && HoldsKeyboardFocus(display(), active->id);
    })) << Diagnose();
  }

  void Do(const std::string& line) {
    SCOPED_TRACE(line);
    const std::vector<std::string> words = Words(line);
    if (words.empty()) return;
    const std::string& verb = words[0];
    const std::string rest = line.substr(std::min(line.size(), line.find(verb) + verb.size() + 1));
    if (verb == "start" && words.size() == 4 && words[2] == "on") {
      StartOn(Windows(words[3]).string(), words[1]);
    } else if (verb == "in") {
      In(rest);
    } else if (verb == "press") {
      Press({words.begin() + 1, words.end()});
    } else if (verb == "type") {
      input().Type(rest);
    } else if (verb == "point") {
      TypePoint(rest);
    } else if (verb == "click" && rest == "the plate") {
      // The part goes down where the click falls, and the nest is marked
      // changed in its title: the person sees it drawn before going on.
      input().Click(current_.client.CentreX(), current_.client.CentreY());
      ASSERT_TRUE(WaitFor([&] {
        const std::vector<TopWindow> windows = ManagedWindows(display());
        return std::any_of(windows.begin(), windows.end(), [&](const TopWindow& w) {
          return w.id == current_.id && w.title.find('*') != std::string::npos;
        });
      })) << "the click did not put the part down\n" << Diagnose();
      SettledScreen(current_.client);
    } else {
      FAIL() << "the test does not know the action \"" << line << "\" of the page";
    }
  }

  TopWindow current_;
  std::string inTitle_;
};

TEST_F(FirstPartTest, ANewShopsPartWithHolesGoesToASerialBurnyAndANetworkFarleyMachineByThePage) {
  const std::vector<PageBlock> page = ReadPage();
  std::vector<const PageBlock*> keyLists;
  for (const PageBlock& block : page) {
    if (!block.info.empty() && block.info[0] == "keys") keyLists.push_back(&block);
  }
  ASSERT_GE(keyLists.size(), 5u) << "the page's key lists";

  // The site, by the page's script lines (the station is the third word
  // after the script).
  for (const PageBlock& block : page) {
    if (block.info.empty() || block.info[0] != "sh") continue;
    for (const std::string& line : block.lines) {
      const std::vector<std::string> words = Words(line);
      if (words.size() == 4 && words[0] == "scripts/make-shared-installation.sh") {
        ASSERT_NO_FATAL_FAILURE(MakeWorkstation(words[2]));
      }
    }
  }

  // The machines: the page's settings, the serial line and the network
  // control's address and port made the test's own.
  e2e::SimulatedBurnyControl serial;
  ASSERT_TRUE(serial.ok());
  soak::BurnyTcpControl network;
  ASSERT_TRUE(network.Listen());
  int settings = 0;
  for (const PageBlock& block : page) {
    if (block.info.size() != 4 || block.info[0] != "ini") continue;
    std::string lines;
    for (const std::string& line : block.lines) lines += line + "\n";
    lines = Replaced(lines, "/dev/ttyS0", serial.device());
    lines = Replaced(lines, "192.168.1.50,5001", "127.0.0.1," + std::to_string(network.port()));
    PutSettings(block, Windows(block.info[2]) / block.info[3], lines);
    ++settings;
  }
  ASSERT_GE(settings, 4) << "the page's settings blocks";

  // Every key list, in the page's order.
  for (const PageBlock* list : keyLists) {
    for (const std::string& line : list->lines) {
      ASSERT_NO_FATAL_FAILURE(Do(line));
    }
  }

  // The component holds its holes; the nests' tapes are queued, the serial
  // machine's in Burny, the network machine's in Cell2.
  ASSERT_TRUE(FileNamed(Sub(Folder(), "comp"), "PLATE1.cmp").has_value()) << "no PLATE1.cmp in order1";
  std::string serialJob;
  std::string networkJob;
  ASSERT_TRUE(WaitFor([&] {
    const std::string queue = testing::ReadFileBytes(Queue());
    serialJob = LineHolding(queue, "FIRST.TAP,");
    networkJob = LineHolding(queue, "SECOND.TAP,");
    return !serialJob.empty() && !networkJob.empty();
  })) << testing::ReadFileBytes(Queue());
  const std::string queue = testing::ReadFileBytes(Queue());
  EXPECT_LT(queue.find("[Burny]"), queue.find(serialJob)) << queue;
  EXPECT_LT(queue.find("[Cell2]"), queue.find(networkJob)) << queue;
  const std::string serialId = serialJob.substr(0, serialJob.find('='));
  const std::string networkId = networkJob.substr(0, networkJob.find('='));
  EXPECT_EQ(serialId.size(), 8u) << "a Burny program number has 8 digits: " << serialId;
  EXPECT_EQ(networkId.find_first_not_of("0123456789"), std::string::npos) << networkId;
  EXPECT_NE(networkId.front(), '0') << "a Farley program number is not padded: " << networkId;

  // The tapes cut the part.
  const std::string serialTape = SentOfTape(Folder(), serialJob);
  const std::string networkTape = SentOfTape(Folder(), networkJob);
  ASSERT_FALSE(serialTape.empty());
  ASSERT_FALSE(networkTape.empty());
  {
    SCOPED_TRACE("the Burny tape");
    ExpectTapeCutsThePart(serialTape, kDialectEssi);
  }
  {
    SCOPED_TRACE("the Farley tape");
    ExpectTapeCutsThePart(networkTape, kDialectFarley);
  }

  // The serial machine: the control asks for the program by its number.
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

  // The network machine: the DNC server of cell2 connects to it; the
  // control asks for the program, takes each line with its check character
  // and acknowledges it.
  const auto deadline = soak::SteadyClock::now() + std::chrono::milliseconds(3 * kWindowWaitMs);
  ASSERT_TRUE(network.Accept(deadline)) << "the DNC server did not connect\n" << Diagnose();
  ASSERT_TRUE(network.Send(FarleyMessage("ABSE" + networkId), deadline));
  std::string arrived;
  std::string lines;
  int frames = 0;
  bool ended = false;
  while (!ended) {
    std::size_t cr = arrived.find('\r');
    if (cr == std::string::npos) {
      ASSERT_EQ(network.Receive(arrived, deadline), soak::BurnyTcpControl::Arrival::kBytes)
          << "the Farley transfer stopped after " << frames << " frames\n" << lines;
      continue;
    }
    const std::string message = arrived.substr(0, cr);
    arrived.erase(0, cr + 1);
    ASSERT_GE(message.size(), 5u) << message;
    const std::string body = message.substr(0, message.size() - 1);
    ASSERT_EQ(message.back(), FarleyCheck(body)) << "bad check character: " << message;
    ++frames;
    if (body == "AAAK") continue;
    if (body.rfind("AADA", 0) == 0) {
      lines += body.substr(4) + "\r\n";
    } else {
      ASSERT_EQ(body, "AAEF") << "the server's message";
      ended = true;
    }
    ASSERT_TRUE(network.Send("ABAKp\r", deadline));
  }
  EXPECT_EQ(lines, networkTape);
  {
    SCOPED_TRACE("the Farley lines as the control took them");
    ExpectTapeCutsThePart(lines, kDialectFarley);
  }

  // Each job marked sent once, and the transfer logged on the drive.
  for (const std::string& id : {serialId, networkId}) {
    EXPECT_TRUE(WaitFor([&] {
      return LineHolding(testing::ReadFileBytes(Queue()), "\n" + id + "=").find(", 1,") != std::string::npos;
    })) << testing::ReadFileBytes(Queue());
    const fs::path log = Root() / "YARLOW.LOG";
    EXPECT_TRUE(WaitFor([&] {
      return fs::exists(log) && testing::ReadFileBytes(log).find("Sent Program " + id) != std::string::npos;
    })) << "no transfer of " << id << " logged";
  }
}

}  // namespace
}  // namespace korv::desktop
