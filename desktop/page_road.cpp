// The toolkit before the X headers, whose macros (Status, None) clash with it.
#include <QImage>

#include "desktop/page_road.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "desktop/x_windows.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv::desktop {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCoordTitle = "Co-ordinate Entry";
constexpr const char* kInstallScript = "scripts/make-shared-installation.sh";
constexpr const char* kSecondCuttingMachine = "PostProc2=";
// How long a main window named by an `in` line may take to come to the
// front by itself before the person clicks on it.
constexpr int kFrontWaitMs = 3000;

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// A word of a script line as the shell gives it to the program: "~" at its
// start is the home folder.
std::string Expanded(const std::string& word, const fs::path& home) {
  if (word == "~") return home.string();
  if (StartsWith(word, "~/")) return (home / word.substr(2)).string();
  return word;
}

// The text of an action line after its verb.
std::string RestOf(const std::string& line, const std::string& verb) {
  const std::size_t at = line.find(verb) + verb.size();
  return at < line.size() ? line.substr(at + 1) : std::string();
}

}  // namespace

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<PageBlock> ReadPage(const std::string& name) {
  std::istringstream page(testing::ReadFileBytes(fs::path(KORV_SOURCE_DIR) / "docs" / name));
  std::vector<PageBlock> blocks;
  bool inside = false;
  for (std::string line; std::getline(page, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWith(line, "```")) {
      inside = !inside;
      if (inside) blocks.push_back({Words(line.substr(3)), {}});
      continue;
    }
    if (inside) blocks.back().lines.push_back(line);
  }
  return blocks;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string LineHolding(const std::string& text, const std::string& part) {
  const std::size_t at = LowerAscii(text).find(LowerAscii(part));
  if (at == std::string::npos) return {};
  const std::size_t begin = text.rfind('\n', at);
  const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
  const std::size_t end = text.find("\r\n", at);
  return text.substr(from, (end == std::string::npos ? text.size() : end) - from);
}

std::optional<fs::path> FileNamed(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (LowerAscii(entry.path().filename().string()) == LowerAscii(name)) return entry.path();
  }
  return std::nullopt;
}

fs::path Sub(const fs::path& folder, const std::string& name) { return FileNamed(folder, name).value_or(folder / name); }

std::string SentOfTape(const fs::path& folder, const std::string& job) {
  const std::size_t slash = job.rfind('\\');
  const std::size_t comma = job.find(',', slash);
  const std::optional<fs::path> tape = FileNamed(Sub(folder, "tape"), job.substr(slash + 1, comma - slash - 1));
  return tape ? e2e::WithoutHeaderLines(testing::ReadFileBytes(*tape)) : std::string();
}

std::string BurnyDownload(e2e::SimulatedBurnyControl& control, const std::string& id, std::size_t size) {
  // The control asks again while the server is still starting.
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kWindowWaitMs);
  while (received.empty() && std::chrono::steady_clock::now() < deadline) {
    control.RequestDownload(id);
    received = control.Receive(3000);
  }
  while (received.size() < size) {
    const std::string more = control.Receive(kWindowWaitMs);
    if (more.empty()) break;
    received += more;
  }
  control.Send(std::string(1, e2e::kDc4));
  return received;
}

fs::path PageRoadTest::Windows(const std::string& station) const {
  const auto found = windows_.find(station);
  return found == windows_.end() ? fs::path() : found->second;
}

void PageRoadTest::ExpectSent(const std::string& id) {
  EXPECT_TRUE(WaitFor([&] {
    return LineHolding(testing::ReadFileBytes(Queue()), "\n" + id + "=").find(", 1,") != std::string::npos;
  })) << testing::ReadFileBytes(Queue());
  const fs::path log = Root() / "YARLOW.LOG";
  EXPECT_TRUE(WaitFor([&] {
    return fs::exists(log) && testing::ReadFileBytes(log).find("Sent Program " + id) != std::string::npos;
  })) << "no transfer of " << id << " logged";
}

void PageRoadTest::RunScriptLines(const std::vector<PageBlock>& page) {
  for (const PageBlock& block : page) {
    if (!block.Is("sh")) continue;
    for (const std::string& line : block.lines) {
      SCOPED_TRACE(line);
      std::vector<std::string> words = Words(line);
      if (words.empty()) continue;
      for (std::string& word : words) word = Expanded(word, Home());
      if (words[0] == kInstallScript) {
        ASSERT_EQ(words.size(), 4u) << "a workstation of the page names its share, its name and its Windows folder";
        // The shared drive is mounted on every PC before its workstation
        // is made.
        shared_ = words[1];
        fs::create_directories(shared_);
        windows_[words[2]] = words[3];
      }
      std::string said;
      ASSERT_EQ(RunToEnd(words, {"HOME=" + Home().string()}, &said, KORV_SOURCE_DIR), 0) << said;
    }
  }
}

int PageRoadTest::PutSettings(const std::vector<PageBlock>& page, CuttingMachines site,
                              const std::vector<std::pair<std::string, std::string>>& replace) {
  int put = 0;
  for (const PageBlock& block : page) {
    if (!block.Is("ini")) continue;
    EXPECT_EQ(block.info.size(), 4u) << "a settings block names how, the station and the file";
    if (block.info.size() != 4) continue;
    std::string lines;
    for (const std::string& line : block.lines) lines += line + "\n";
    if (site == CuttingMachines::kOne && lines.find(kSecondCuttingMachine) != std::string::npos) continue;
    for (const auto& [from, to] : replace) lines = Replaced(lines, from, to);
    const fs::path folder = Windows(block.info[2]);
    EXPECT_FALSE(folder.empty()) << "no workstation " << block.info[2] << " was made before its settings";
    const fs::path file = folder / block.info[3];
    const std::string text = Replaced(lines, "\n", "\r\n");
    if (block.info[1] == "write") {
      testing::WriteFileBytes(file, text);
    } else {
      std::string before = fs::exists(file) ? testing::ReadFileBytes(file) : std::string();
      if (!before.empty() && before.back() != '\n') before += "\r\n";
      testing::WriteFileBytes(file, before + text);
    }
    ++put;
  }
  return put;
}

void PageRoadTest::DoKeyLists(const std::vector<PageBlock>& page) {
  for (const PageBlock& block : page) {
    if (!block.Is("keys")) continue;
    for (std::size_t at = 0; at < block.lines.size();) {
      ASSERT_NO_FATAL_FAILURE(Do(block.lines, &at));
    }
  }
}

namespace {

// Whether a window titled `title` is the one a page's `in` line names: the
// title is the name or starts with it ("Enter Thickness" names "Enter
// Thickness  for order1 Directory"); a main window's title names its
// document after a dash, so it is named with the dash ("Design -"), and a
// message box titled "Design" is not the design program's main window.
bool Named(const std::string& title, const std::string& named) {
  if (!StartsWith(title, named)) return false;
  const bool namesDash = !named.empty() && named.back() == '-';
  return namesDash || !StartsWith(title.substr(named.size()), " - ");
}

}  // namespace

// The window of an `in` line: the topmost viewable one it names, another
// than the one before when the `in` line before named the same title, once
// it has the keys and shows what it shows. It is looked for anew until then:
// a window of the name may come and go first (a progress window).
void PageRoadTest::In(const std::string& title) {
  const Window before = title == inTitle_ ? current_.id : 0;
  const auto named = [&]() -> std::optional<TopWindow> {
    std::optional<TopWindow> top;
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.viewable && w.client.width > 1 && w.id != before && Named(w.title, title)) top = w;
    }
    return top;
  };
  const auto hasKeys = [&](const TopWindow& window) {
    const std::optional<TopWindow> active = ActiveWindow(display());
    return active && active->id == window.id && HoldsKeyboardFocus(display(), active->id);
  };
  std::optional<TopWindow> found;
  bool clicked = false;
  const auto start = std::chrono::steady_clock::now();
  const bool ready = WaitFor([&] {
    found = named();
    if (!found) return false;
    if (hasKeys(*found)) return true;
    // A program's main window behind another program's is brought to the
    // front with a click on its title bar, as a person does.
    if (!clicked && found->transientFor == 0 &&
        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kFrontWaitMs)) {
      input().Click(found->outer.CentreX(), (found->outer.y + found->client.y) / 2);
      clicked = true;
    }
    return false;
  });
  ASSERT_TRUE(found.has_value()) << "no window \"" << title << "\" came up\n" << Diagnose();
  ASSERT_TRUE(ready) << "no keys in " << title << "\n" << Diagnose();
  current_ = *found;
  inTitle_ = title;
  // The person waits for the window to show what it shows before typing: a
  // message box takes its Enter once it is drawn, and back in a program's
  // main window what the step did (a post run draws its path) shows.
  SettledScreen(current_.client);
}

void PageRoadTest::If(const std::string& title, const std::vector<std::string>& lines, std::size_t* at) {
  const std::size_t first = *at + 1;
  std::size_t end = first;
  while (end < lines.size() && lines[end] != "end if") ++end;
  ASSERT_LT(end, lines.size()) << "\"if " << title << "\" has no \"end if\"";
  std::string then;
  for (std::size_t i = end + 1; i < lines.size() && then.empty(); ++i) {
    const std::vector<std::string> words = Words(lines[i]);
    if (!words.empty() && words[0] == "in") then = RestOf(lines[i], "in");
  }
  ASSERT_FALSE(then.empty()) << "no \"in\" line after \"if " << title << "\" says what comes without it";
  // Whichever of the two comes up first: a person sees which it is.
  std::string came;
  ASSERT_TRUE(WaitFor([&] {
    for (const TopWindow& w : ManagedWindows(display())) {
      if (!w.viewable || w.client.width <= 1) continue;
      if (Named(w.title, title)) came = title;
      if (came.empty() && Named(w.title, then)) came = then;
    }
    return !came.empty();
  })) << "neither \"" << title << "\" nor \"" << then << "\" came up\n" << Diagnose();
  if (came != title) {
    leftOut_.insert(title);
    *at = end + 1;
    return;
  }
  cameUp_.insert(title);
  ASSERT_NO_FATAL_FAILURE(In(title));
  for (*at = first; *at < end;) ASSERT_NO_FATAL_FAILURE(Do(lines, at));
  *at = end + 1;
}

bool PageRoadTest::InMenuWindow() const {
  // The main windows with a menu bar, where Alt and a letter open a menu
  // (elsewhere it is a dialog's mnemonic).
  return InMainWindow() && (StartsWith(current_.title, "Design - ") || StartsWith(current_.title, "Nest - "));
}

namespace {

// A key of the page as the X server names it: Enter, Esc, Alt+R, Ctrl+S, a
// letter (pressed without Shift).
std::string KeyName(const std::string& word) {
  const std::size_t plus = word.rfind('+');
  std::string modifiers = plus == std::string::npos ? std::string() : LowerAscii(word.substr(0, plus + 1));
  std::string key = plus == std::string::npos ? word : word.substr(plus + 1);
  if (key == "Enter") key = "Return";
  if (key == "Esc") key = "Escape";
  if (key.size() == 1) key = LowerAscii(key);
  return modifiers + key;
}

}  // namespace

void PageRoadTest::Press(const std::vector<std::string>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string key = KeyName(keys[i]);
    const bool menu = InMenuWindow() && StartsWith(key, "alt+") && key.size() == 5;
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

// A point typed in a CAD program's drawing: its first figure opens
// Co-ordinate Entry, the rest goes in (a comma to the Y field), Alt+A makes
// both absolute, Alt+C the system XY and Enter takes it.
void PageRoadTest::TypePoint(const std::string& point) {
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

void PageRoadTest::ClickThePlate() {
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
}

namespace {

// The plate's length and width as the nest window's title gives them
// ("... - Plate 2000 x 1000 - ...").
std::optional<std::pair<double, double>> PlateSize(const std::string& title) {
  const std::size_t at = title.find("Plate ");
  const std::size_t by = title.find(" x ", at);
  if (at == std::string::npos || by == std::string::npos) return std::nullopt;
  return std::make_pair(StrToDoubleC(title.substr(at + 6)), StrToDoubleC(title.substr(by + 3)));
}

}  // namespace

void PageRoadTest::ClickThePlateAt(const std::string& point) {
  // The plate as the nesting program draws it: its outline's pale cyan in
  // the drawing area, between the toolbar and the status line.
  constexpr int kToolbar = 60;
  constexpr int kStatusLine = 30;
  const ScreenRect drawing{current_.client.x, current_.client.y + kToolbar, current_.client.width,
                           current_.client.height - kToolbar - kStatusLine};
  const std::optional<ScreenRect> plate = InkedBox(display(), drawing, [](QRgb p) {
    return qRed(p) == 127 && qGreen(p) == 191 && qBlue(p) == 191;
  });
  ASSERT_TRUE(plate.has_value()) << "the plate is not drawn\n" << Diagnose();
  std::optional<std::pair<double, double>> size;
  for (const TopWindow& w : ManagedWindows(display())) {
    if (w.id == current_.id) size = PlateSize(w.title);
  }
  ASSERT_TRUE(size.has_value()) << "the nest window names no plate\n" << Diagnose();
  const std::size_t comma = point.find(',');
  ASSERT_NE(comma, std::string::npos) << point;
  const double x = StrToDoubleC(point.substr(0, comma));
  const double y = StrToDoubleC(point.substr(comma + 1));
  const int atX = plate->x + static_cast<int>(std::lround(x * (plate->width - 1) / size->first));
  const int atY = plate->y + plate->height - 1 - static_cast<int>(std::lround(y * (plate->height - 1) / size->second));
  input().Click(atX, atY);
  // What the click put down is drawn before the person goes on.
  SettledScreen(current_.client);
}

void PageRoadTest::Do(const std::vector<std::string>& lines, std::size_t* at) {
  const std::string& line = lines[*at];
  SCOPED_TRACE(line);
  const std::vector<std::string> words = Words(line);
  if (words.empty()) {
    ++*at;
    return;
  }
  const std::string& verb = words[0];
  const std::string rest = RestOf(line, verb);
  if (verb == "if") {
    If(rest, lines, at);
    return;
  }
  ++*at;
  if (verb == "start" && words.size() == 4 && words[2] == "on") {
    ASSERT_FALSE(Windows(words[3]).empty()) << "no workstation " << words[3];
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
    ClickThePlate();
  } else if (verb == "click" && StartsWith(rest, "the plate at ")) {
    ClickThePlateAt(rest.substr(13));
  } else {
    FAIL() << "the test does not know the action \"" << line << "\" of the page";
  }
}

}  // namespace korv::desktop
