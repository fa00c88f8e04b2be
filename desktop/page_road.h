#pragma once
// A page of docs/ done as a person does it: its fenced blocks read in page
// order, its script lines run, its settings put where they say and each of
// its key lists done action by action on the private desktop. The tests of
// the pages (first-part.md, customer-files.md) share this one reading of a
// page, so what a page writes is what is tested.
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "e2e/burny_control.h"

namespace korv::desktop {

// A fenced block of a page with the words of its opening line: "keys";
// "ini", "append" or "write", station, file; "sh".
struct PageBlock {
  std::vector<std::string> info;
  std::vector<std::string> lines;
  bool Is(const std::string& kind) const { return !info.empty() && info[0] == kind; }
};

// The blocks of docs/`name`, in page order.
std::vector<PageBlock> ReadPage(const std::string& name);

std::vector<std::string> Words(const std::string& text);
std::string Replaced(std::string text, const std::string& from, const std::string& to);
// The first CR LF line of `text` that holds `part` (in any case); empty
// when none does.
std::string LineHolding(const std::string& text, const std::string& part);
// The file `name` in folder `folder`, in any case, as the programs find it.
std::optional<std::filesystem::path> FileNamed(const std::filesystem::path& folder, const std::string& name);
// The folder `name` of `folder` (a production folder's comp, nest, tape),
// in any case.
std::filesystem::path Sub(const std::filesystem::path& folder, const std::string& name);

// What a tape's control is sent of it: the tape of job line `job` of the
// production folder `folder`, without its header lines.
std::string SentOfTape(const std::filesystem::path& folder, const std::string& job);
// The program `id` asked for by a Burny control on its serial line, as the
// control takes it in until `size` bytes have come or the line falls
// silent; the control then says the tape is in (DC4).
std::string BurnyDownload(e2e::SimulatedBurnyControl& control, const std::string& id, std::size_t size);

// The sites a page is done on: the cutting machines it declares, or only
// the first of them. A shop with one cutting machine leaves out the
// settings block that declares the second (the one holding PostProc2=).
enum class CuttingMachines { kOne, kTwo };
inline const char* SiteName(CuttingMachines site) {
  return site == CuttingMachines::kOne ? "OneCuttingMachine" : "TwoCuttingMachines";
}
inline void PrintTo(CuttingMachines site, std::ostream* out) { *out << SiteName(site); }

class PageRoadTest : public DesktopTest {
 protected:
  // The person's home folder, where the pages' "~" leads.
  std::filesystem::path Home() const { return HomeDir(); }
  // The shared drive, its data tree and job queue, and the Windows folder
  // of a workstation, as the pages' script lines made them.
  std::filesystem::path Shared() const { return shared_; }
  std::filesystem::path Root() const { return shared_ / "nest"; }
  std::filesystem::path Queue() const { return Root() / "system" / "jobqueue.dat"; }
  std::filesystem::path Folder(const std::string& name) const { return Sub(Root() / "user" / "prod", name); }
  std::filesystem::path Windows(const std::string& station) const;

  // Job `id` marked sent once in the queue, and its transfer logged on the
  // drive.
  void ExpectSent(const std::string& id);

  // The script lines of the page's sh blocks, each run as its words say
  // from the source folder ("~" the person's home); the shared drive is
  // mounted (made) before the first workstation is. Fails the test on a
  // line that does not end well.
  void RunScriptLines(const std::vector<PageBlock>& page);
  // The page's settings blocks, each added at the end of the station's file
  // or written whole, with CR LF line ends, after `replace` (pairs of text
  // and the test's own: a serial line, a control's address). On a site with
  // one cutting machine the block declaring the second is left out. The
  // number of blocks put.
  int PutSettings(const std::vector<PageBlock>& page, CuttingMachines site,
                  const std::vector<std::pair<std::string, std::string>>& replace);
  // Every key list of the page, in page order.
  void DoKeyLists(const std::vector<PageBlock>& page);

  // The windows of the `if` lines that came up, by title, and those whose
  // lines were left out as the window of the line after them came instead.
  const std::multiset<std::string>& CameUp() const { return cameUp_; }
  const std::multiset<std::string>& LeftOut() const { return leftOut_; }

 private:
  void Do(const std::vector<std::string>& lines, std::size_t* at);
  void In(const std::string& title);
  void Press(const std::vector<std::string>& keys);
  void TypePoint(const std::string& point);
  void ClickThePlate();
  // A click on the plate at `point`, "X,Y" in millimetres from its bottom
  // left corner, to the pixel the nesting program draws it at.
  void ClickThePlateAt(const std::string& point);
  // The lines of an `if TITLE` ... `end if` run from *at (the `if` line):
  // done when TITLE comes up, left out when the window of the `in` line
  // after them comes first.
  void If(const std::string& title, const std::vector<std::string>& lines, std::size_t* at);
  bool InMainWindow() const { return current_.id != 0 && current_.transientFor == 0; }
  bool InMenuWindow() const;

  std::filesystem::path shared_;
  std::map<std::string, std::filesystem::path> windows_;
  TopWindow current_;
  std::string inTitle_;
  std::multiset<std::string> cameUp_;
  std::multiset<std::string> leftOut_;
};

}  // namespace korv::desktop
