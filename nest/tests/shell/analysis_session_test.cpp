// The cutting analysis in the running nesting program: Plate Usage and
// Analysis with the exact text of each field, the printed report read back
// from its PDF, the Analysis.dat export against its golden file, and the
// Skeleton dialog with its checks, its OK and Cancel and its parameters
// kept in the nest file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/frame/window/query_dialogs.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/geom/line_construct.h"
#include "common/model/containers.h"
#include "common/profile/profile.h"
#include "common/tables/material_tables.h"
#include "nest/analysis/analysis_dialogs.h"
#include "nest/analysis/analysis_report.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/skeleton/skeleton_dialog.h"
#include "nest/skeleton/skeleton_parameters.h"
#include "nest/tests/shell/nest_fixture.h"
#include "platform/clock/clock.h"
#include "platform/process/process.h"
#include "platform/testing/pdf_pages.h"
#include "platform/text/blanks.h"
#include "platform/text/c_locale.h"

namespace korv::testing {
namespace {

class AnalysisSessionTest : public NestProgramTest {
 protected:
  // The demo process with a pierce of 3 s: 10 mm plate cut at 300 mm/min,
  // rapids at 12000, marking at 5000; or with the pierce time and feed
  // rate given ("1.5, 300.5").
  bool StartProgram(const std::string& pierceAndFeed = "3, 300") {
    const auto process = install_.driveC() / "nest" / "system" / "process.dat";
    std::string text = ReadFileBytes(process);
    const std::string demo = "Thickness1=10mm, 2.5, 300,";
    const auto at = text.find(demo);
    if (at != std::string::npos) text.replace(at, demo.size(), "Thickness1=10mm, " + pierceAndFeed + ",");
    WriteFileBytes(process, text);
    if (!Start()) return false;
    ProgramConfiguration().user.PostProcess.Start = kChoiceLeft;
    return true;
  }
  Element* Nest(double x, double y) {
    DesignDatabase& d = CurrentDocument();
    Element* header = CreateNestHeader(d);
    header->drive = "c:";
    header->directory = "job1";
    header->name = "plate9.nst";
    header->nest.size[0] = x;
    header->nest.size[1] = y;
    header->nest.materialNumber = 0;
    SetNestMaterialValues(header);
    BuildPlateOutline(d);
    SetNestProgramId(header, "4711");
    return header;
  }
  // A w x h rectangle with a lead-in of no length at its lower-left corner.
  Element* Component(const std::string& name, const std::string& description, double w, double h) {
    DesignDatabase& d = CurrentDocument();
    Element* profile = CreateProfile(d);
    const Point corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
      Point b = corners[(i + 1) % 4];
      JoinElementToProfile(nullptr, d, profile, CreateLineTwoPoints(d, corners[i], b, 1), b, true);
    }
    CloseProfile(nullptr, d, profile, &corners[0], kPlateCloseTolerance);
    Element* component = CreateComponent(d, "c:", "job1", name, description.c_str(), 0);
    LeadInRecord in{};
    in.type = 123;
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    CreateComponentElement(d, component, profile, kRoleClosedMajor, &in, &out);
    component->cmp.area = w * h;
    return component;
  }
  Element* Place(Element* component, Point at, std::uint8_t archived = 0) {
    return CreatePlacedInstance(CurrentDocument(), component, at, 0, 1, 0, archived, 0);
  }
  // One part of 100 x 120 at (500, 200) and an archived copy on a
  // 1000 x 500 plate.
  Element* SmallNest() {
    Element* header = Nest(1000, 500);
    Element* part = Component("SQ.cmp", "Square", 100, 120);
    Place(part, {500, 200});
    Place(part, {100, 100}, 1);
    return header;
  }
  std::vector<std::string> Fields(HWND dialog, const std::vector<int>& ids) {
    std::vector<std::string> texts;
    for (int id : ids) texts.push_back(GetDlgItemTextBytes(dialog, id));
    return texts;
  }
  std::filesystem::path ExportFile() const { return install_.driveC() / "nest" / "Analysis.dat"; }
};

TEST_F(AnalysisSessionTest, PlateUsageShowsThePlateAndItsParts) {
  ASSERT_TRUE(StartProgram());
  SmallNest();
  std::vector<std::string> texts;
  ScriptDialog(kUsageTemplate, [&](HWND dialog) {
    texts = Fields(dialog, {kUsagePlateSize, kUsageThickness, kUsageMaterial, kUsageProcess, kUsagePartCount,
                            kUsagePartsWeight, kUsagePercent, kUsageRemaining});
    PressDialogButton(dialog, IDOK);
  });
  Command(1500);
  // 12000 mm2 twice on 500000 mm2; the archived copy is not counted nor
  // weighed (10 mm at 7.85 t/m3).
  EXPECT_EQ(texts, (std::vector<std::string>{"1000 mm x 500 mm", "10 mm", "MS Mild steel", "OXY", "1", "0.942 kg",
                                             "5 %", "95 %"}));
}

TEST_F(AnalysisSessionTest, AnEmptyNestUsesNothing) {
  ASSERT_TRUE(StartProgram());
  Nest(3000, 1500);
  std::vector<std::string> texts;
  ScriptDialog(kUsageTemplate, [&](HWND dialog) {
    texts = Fields(dialog, {kUsagePartCount, kUsagePartsWeight, kUsagePercent, kUsageRemaining});
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1500);
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "0.000 kg", "0 %", "100 %"}));
}

TEST_F(AnalysisSessionTest, AnalysisShowsTheFiguresAndTheComponents) {
  ASSERT_TRUE(StartProgram());
  Element* header = SmallNest();
  std::vector<std::string> texts;
  std::vector<std::string> list;
  ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
    texts = Fields(dialog, {kAnalysisRapidRate, kAnalysisMarkRate, kAnalysisMarkLength, kAnalysisMarkTime,
                            kAnalysisFeedRate, kAnalysisPierce, kAnalysisNestName, kAnalysisNestDirectory,
                            kAnalysisPlateSize, kAnalysisPierces, kAnalysisCutLength, kAnalysisRapidLength,
                            kAnalysisPartCount, kAnalysisPartsWeight, kAnalysisUtilisation, kAnalysisCutTime,
                            kAnalysisRapidTime, kAnalysisPierceTime, kAnalysisCycleTime, kAnalysisTotalTime});
    texts.push_back(GetDlgItemTextBytes(dialog, kAnalysisPlateType));
    texts.push_back(GetDlgItemTextBytes(dialog, kAnalysisCycleTimeNote));
    HWND box = GetDlgItem(dialog, kAnalysisList);
    const int count = static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char line[256] = {};
      SendMessage(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
      list.push_back(line);
    }
    PressDialogButton(dialog, IDOK);
  });
  Command(15450);
  // From (0, 0) to the corner (500, 200) and back: 1077 mm in 5.4 s; 440 mm
  // cut in 88 s; one pierce of 3 s; 96.4 s in all.
  const std::string material = FormatMaterialDescription("c:", "job1", 0, 0).value_or("?");
  EXPECT_EQ(texts, (std::vector<std::string>{"12000 mm/min", "5000 mm/min", "0 mm", "00:00:00", "300 mm/min",
                                             "3 secs", "plate9.nst", "c: job1", "1000 mm x 500 mm", "1 off", "440 mm",
                                             "1077 mm", "1", "0.94 kg", "5 %", "00:01:28", "00:00:05", "00:00:03",
                                             "00:01:36", "00:01:36", material, "+ the post's 1 dwell"}));
  // The name in lower case and the description, padded to 32.
  EXPECT_EQ(list, (std::vector<std::string>{"sq       Square" + std::string(17, ' ') +
                                            "\t1\t0.94\t00:01:36\t0.94\t00:01:36"}));
  EXPECT_EQ(header->nest.count, 3) << "the analysis leaves the nest as it was";
}

// Query Entity on every placed part of a nest weighs it as the analysis
// does: its area times the plate's 10 mm times the material's 7.85 t/m3.
// Components of several sizes, some placed more than once, and a group of
// two of them, whose weight is that of its members; the Usage dialog's
// parts weight is their sum.
TEST_F(AnalysisSessionTest, QueryWeighsEveryPlacedPartAsTheAnalysisDoes) {
  ASSERT_TRUE(StartProgram());
  Nest(3000, 1500);
  DesignDatabase& d = CurrentDocument();
  Element* square = Component("SQ.cmp", "Square", 100, 120);
  Element* web = Component("WEB.cmp", "Web", 200, 100);
  Element* base = Component("BASE.cmp", "Base plate", 600, 500);
  Element* pair = CreateGroupDefinition(d, "c:", "job1", "pair.grp", "Square and web", 0);
  const Point memberAt[] = {{0, 0}, {150, 0}};
  Element* members[] = {square, web};
  for (int i = 0; i < 2; ++i) {
    Element* member = AllocateElement(d, kNestElemKind);
    member->nestElem.definition = members[i];
    member->nestElem.position = memberAt[i];
    member->nestElem.mirror = 1;
    AppendGroupMember(pair, member);
  }
  struct Part {
    Element* definition;
    Point at;
    const char* weight;  // as the query shows it
  };
  const Part parts[] = {
      {square, {100, 100}, "0.942 kg"},   // 12000 mm2
      {square, {300, 100}, "0.942 kg"},
      {web, {500, 100}, "1.570 kg"},      // 20000 mm2
      {base, {800, 100}, "23.550 kg"},    // 300000 mm2
      {pair, {100, 700}, "2.512 kg"},     // 32000 mm2
      {web, {1600, 100}, "1.570 kg"},
  };
  for (const Part& part : parts) Place(part.definition, part.at);

  // The analysis' weight of one of each component.
  std::map<std::string, double> analysed;
  {
    CutAnalysis analysis(d);
    analysis.Run();
    analysis.ConsolidateRecords();
    while (analysis.NextRecord()) analysed[analysis.RecordName()] = analysis.RecordWeightPerPart();
  }
  const auto analysedWeight = [&](const Element* definition) {
    const auto of = [&](const Element* component) {
      const std::string name = component->name.substr(0, component->name.find('.'));
      const auto found = analysed.find(name);
      return found != analysed.end() ? found->second : -1.0;
    };
    if (definition->kind != kGroupKind) return of(definition);
    double sum = 0;
    for (const Element* m = definition->group.first; m != nullptr; m = m->next) sum += of(m->nestElem.definition);
    return sum;
  };

  double shownSum = 0;
  for (const Part& part : parts) {
    const bool group = part.definition->kind == kGroupKind;
    SCOPED_TRACE(part.definition->name.str() + FormatC(" at (%g, %g)", part.at.x, part.at.y));
    // A pick on the middle of the bottom edge of the part, or of the
    // group's first member.
    const Element* outline = group ? square : part.definition;
    const double width = outline->cmp.upperRight.x - outline->cmp.lowerLeft.x;
    const Point pick{part.at.x + width / 2, part.at.y};
    std::string shown = "no dialog";
    ScriptDialog(group ? "QUERYGROUP" : "QUERY1", [&](HWND dialog) {
      shown = GetDlgItemTextBytes(dialog, kelvane::ids::kQueryWeight);
      PressDialogButton(dialog, IDOK);
    });
    QueryEntity(0, nullptr, d, POINT{0, 0}, pick);
    EXPECT_EQ(shown, part.weight);
    EXPECT_EQ(shown, FormatC("%.3f kg", analysedWeight(part.definition)));
    shownSum += StrToDoubleC(shown);
  }

  std::string usage;
  ScriptDialog(kUsageTemplate, [&](HWND dialog) {
    usage = GetDlgItemTextBytes(dialog, kUsagePartsWeight);
    PressDialogButton(dialog, IDOK);
  });
  Command(1500);
  EXPECT_EQ(usage, FormatC("%.3f kg", shownSum));
}

// The pixels of `rect` in a grab `width` pixels wide that are dark enough
// to be ink of a text on the list's white.
int InkIn(const std::vector<std::uint32_t>& pixels, int width, const RECT& rect) {
  int ink = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      const int grey = (11 * ((p >> 16) & 0xFF) + 16 * ((p >> 8) & 0xFF) + 5 * (p & 0xFF)) / 32;
      ink += grey < 128;
    }
  }
  return ink;
}

// Every column of the component list shows: each tab-separated field of
// every line, scrolled into view, is drawn whole inside the part of the list
// that shows lines, and the grabbed list has its text's ink there. Each
// field starts at its own column, the same on every line: the name and
// description at the line's start (over the stop at 36, the description's
// column in the printed report), the quantity, weight, time, total weight
// and total time at the stops 136, 160, 184, 216 and 250, all turned into
// pixels by the one unit the list's font gives. Enough components for the
// scroll bar to take its width from the lines, a name and description that
// fill their 32 characters, and times of several minutes, eight characters
// each.
TEST_F(AnalysisSessionTest, TheComponentListShowsEveryColumn) {
  ASSERT_TRUE(StartProgram());
  Nest(3000, 1500);
  struct Part {
    const char* name;
    const char* description;
    double w, h;
    int copies;
  };
  const Part parts[] = {
      {"BRACKET1.cmp", "Bracket with four holes", 300, 200, 2},
      {"FLANGE.cmp", "Flange plate", 400, 400, 1},
      {"SQ.cmp", "Square", 100, 100, 3},
      {"RIB12.cmp", "Rib", 80, 600, 2},
      {"BASE.cmp", "Base plate", 600, 500, 1},
      {"LUG.cmp", "Lifting lug", 150, 90, 4},
      {"GUSSET.cmp", "Gusset", 250, 250, 1},
      {"CAP.cmp", "End cap", 120, 120, 2},
      {"WEB.cmp", "Web", 500, 150, 1},
  };
  // Side by side along the plate, the copies of each one above another.
  double x = 10;
  for (const Part& part : parts) {
    Element* component = Component(part.name, part.description, part.w, part.h);
    for (int copy = 0; copy < part.copies; ++copy) Place(component, {x, 10 + copy * (part.h + 10)});
    x += part.w + 10;
  }
  // Where each field of a line starts, in dialog units from its start.
  constexpr int kColumns[6] = {0, 136, 160, 184, 216, 250};
  int charWidth = 0;  // pixels per 4 units, as the first line's quantity shows it
  TempDir out;
  int lines = 0;
  std::string report;
  ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
    HWND box = GetDlgItem(dialog, kAnalysisList);
    lines = static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0));
    const std::string png = (out.path() / "list.png").string();
    for (int line = 0; line < lines; ++line) {
      SendMessage(box, LB_SETTOPINDEX, static_cast<WPARAM>(line), 0);
      PumpMessages();
      std::vector<std::uint32_t> pixels;
      int width = 0;
      int height = 0;
      if (!GrabWindowToPng(box, png) || !ReadPngPixels(png, &pixels, &width, &height)) {
        report += "the list could not be grabbed\n";
        break;
      }
      const RECT area = ListLinesArea(box);
      const std::vector<ListLineField> fields = ListLineFields(box, line);
      const std::string name = "line " + std::to_string(line);
      if (fields.size() != 6) report += name + ": " + std::to_string(fields.size()) + " fields\n";
      if (fields.size() > 1 && charWidth == 0) {
        charWidth = ((fields[1].rect.left - fields[0].rect.left) * 4 + kColumns[1] / 2) / kColumns[1];
      }
      for (std::size_t i = 0; i < fields.size() && i < std::size(kColumns); ++i) {
        const int at = fields[i].rect.left - fields[0].rect.left;
        const int column = kColumns[i] * charWidth / 4;
        if (at != column) {
          report += name + " \"" + fields[i].text + "\" starts " + std::to_string(at) +
                    " px into the line, its column " + std::to_string(column) + "\n";
        }
      }
      for (const ListLineField& field : fields) {
        const RECT& r = field.rect;
        const std::string what = name + " \"" + field.text + "\" at " + std::to_string(r.left) + ".." +
                                 std::to_string(r.right) + " of " + std::to_string(area.left) + ".." +
                                 std::to_string(area.right);
        const bool inside = r.left >= area.left && r.right <= area.right && r.top >= area.top &&
                            r.bottom <= area.bottom && r.right <= width && r.bottom <= height;
        if (!inside) {
          report += what + ": not inside the list\n";
        } else if (InkIn(pixels, width, r) == 0) {
          report += what + ": nothing drawn\n";
        }
      }
    }
    PressDialogButton(dialog, IDOK);
  });
  Command(15450);
  EXPECT_EQ(lines, static_cast<int>(std::size(parts)));
  EXPECT_EQ(report, "");
}

TEST(FormatHms, RoundsToTheSecond) {
  struct Case {
    double minutes;
    const char* text;
  };
  for (const Case& c : {Case{0, "00:00:00"}, Case{59.995, "01:00:00"}, Case{1.5, "00:01:30"},
                        Case{61.0 + 1.0 / 60, "01:01:01"}, Case{100 * 60, "100:00:00"}, Case{0.0082, "00:00:00"},
                        Case{0.0084, "00:00:01"}}) {
    EXPECT_EQ(FormatHms(c.minutes), c.text) << c.minutes;
  }
}

// The text of a printed PDF, a line of text a line, each page ended by a
// form feed.
std::string PdfText(const std::filesystem::path& pdf) {
  std::string text;
  for (const PdfPage& page : ReadPdfPages(pdf)) text += PageText(page) + "\f";
  return text;
}

// The line of the text holding `what` (empty when none).
std::string LineOf(const std::string& text, const std::string& what) {
  const auto at = text.find(what);
  if (at == std::string::npos) return "";
  const auto begin = text.rfind('\n', at);
  const auto end = text.find('\n', at);
  return text.substr(begin == std::string::npos ? 0 : begin + 1,
                     end == std::string::npos ? std::string::npos : end - (begin == std::string::npos ? 0 : begin + 1));
}
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The words of a text, split at blanks.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The lines of the report's first part by their labels, the words before
// the first ":" ("Line Mark"), each with that ":" and the words after it.
std::map<std::string, std::vector<PdfWord>> LabelledLines(const PdfPage& page) {
  std::map<std::string, std::vector<PdfWord>> lines;
  for (const auto& line : LinesOf(page)) {
    std::string label;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i].text != ":") {
        label += (label.empty() ? "" : " ") + line[i].text;
        continue;
      }
      lines.emplace(label, std::vector<PdfWord>(line.begin() + static_cast<std::ptrdiff_t>(i), line.end()));
      break;
    }
  }
  return lines;
}

TEST_F(AnalysisSessionTest, TheReportIsPrintedOverPages) {
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  ASSERT_TRUE(StartProgram());
  Element* header = Nest(3000, 1500);
  const std::string exactly31(31, 'd');
  const std::string exactly32 = std::string(31, 'e') + "E";
  Place(Component("SHORT.cmp", exactly31, 10, 10), {100, 100});
  Place(Component("LONG.cmp", exactly32, 10, 10), {200, 100});
  for (int i = 0; i < 150; ++i) {
    Place(Component("P" + std::to_string(i) + ".cmp", "Part", 10, 10), {300.0 + 15 * (i % 150), 100.0 + 20 * (i / 150)});
  }
  // A fixed-pitch face keeps the report's columns.
  ProgramConfiguration().system.PrinterFont = "DejaVu Sans Mono";
  std::optional<TestClock> clock(std::in_place, LocalDateTime{1998, 12, 25, 14, 5, 9, 0});
  TempDir out;
  for (int kerf : {0, 1}) {
    SCOPED_TRACE(kerf);
    header->nest.kerfProgrammed = static_cast<std::uint8_t>(kerf);
    header->nest.kerf = 1.5;
    const auto pdf = out.path() / ("report" + std::to_string(kerf) + ".pdf");
    ScriptPrintDialog(true, 0, pdf.string());
    ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
      PressDialogButton(dialog, kAnalysisPrint);
      EXPECT_TRUE(IsWindowEnabled(dialog)) << "the dialog is given back its input";
      PressDialogButton(dialog, IDOK);
    });
    Command(15450);
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    std::string packed;
    for (char ch : text) {
      if (ch != ' ') packed += ch;
    }
    const int pages = Count(text, "\f") + (text.empty() || text.back() == '\f' ? 0 : 1);
    EXPECT_GE(pages, 2) << text;
    for (int page = 1; page <= pages; ++page) {
      EXPECT_EQ(Count(text, "Page " + std::to_string(page) + "\n"), 1) << page << "\n" << text;
      EXPECT_EQ(Count(packed, "KORVALINECUTTINGANALYSIS"), pages);
    }
    EXPECT_EQ(Count(text, "25/12/98 - 14:05:09"), pages);
    EXPECT_NE(LineOf(text, "Program ID").find("4711"), std::string::npos) << text;
    // A description of 31 characters stays on the component's line, one of
    // 32 goes on a line of its own above it.
    EXPECT_NE(LineOf(text, exactly31).find("00:00:"), std::string::npos) << text;
    // The line as printed, without its page feed.
    EXPECT_EQ(TrimLeadingBlanks(TrimTrailingBlanks(LineOf(text, exactly32), " \f")), exactly32) << text;
    EXPECT_EQ(Count(packed, "Compensatedprogram.ANozzleSizeof1.5MMmustbeused"), kerf) << text;
    // From the second page on the inventory's column headings come again.
    EXPECT_GE(Count(text, "Description"), 2);
  }
  clock.reset();

  // Cancel in the print dialog prints nothing and keeps the dialog.
  const auto none = out.path() / "none.pdf";
  ScriptPrintDialog(false, 0, none.string());
  bool kept = false;
  ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
    PressDialogButton(dialog, kAnalysisPrint);
    kept = IsWindow(dialog) && IsWindowEnabled(dialog);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(15450);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(std::filesystem::exists(none));

  // A job whose file cannot be written is said so.
  const auto unwritable = out.path() / "no-such-folder" / "report.pdf";
  ScriptPrintDialog(true, 0, unwritable.string());
  ScriptMessageBoxAnswer(IDOK);
  ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
    PressDialogButton(dialog, kAnalysisPrint);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(15450);
  const auto boxes = ShownMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "The file " + unwritable.string() +
                                   " could not be written.\nChoose a printer or a PDF file in the print dialog and "
                                   "print again.");
}

// The printed report and the export give each figure as the dialog shows
// it: a pierce time of 1.5 s and a feed rate of 300.5 mm/min with their
// decimals, lengths rounded as the dialog rounds them (a 100.4 x 129.5
// part cuts 459.8 mm, shown 460; the rapids of 1084.62 mm show 1085) and
// the usage of 2.6 % as 3 %, never cut to whole seconds, millimetres or
// per cent.
TEST_F(AnalysisSessionTest, ThePrintedAndExportedFiguresAreTheDialogs) {
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  ASSERT_TRUE(StartProgram("1.5, 300.5"));
  Nest(1000, 500);
  Place(Component("SQ.cmp", "Square", 100.4, 129.5), {500, 210});
  ProgramConfiguration().system.PrinterFont = "DejaVu Sans Mono";
  // A row of the report: its label, and the fields of the dialog whose
  // words it prints after the label, in order.
  struct Row {
    const char* label;
    std::vector<int> fields;
  };
  const Row rows[] = {
      {"Pierce", {kAnalysisPierce, kAnalysisPierces, kAnalysisPierceTime}},
      {"Feed", {kAnalysisFeedRate, kAnalysisCutLength, kAnalysisCutTime}},
      {"Rapid", {kAnalysisRapidRate, kAnalysisRapidLength, kAnalysisRapidTime}},
      {"Line Mark", {kAnalysisMarkRate, kAnalysisMarkLength, kAnalysisMarkTime}},
      {"Cycle Time", {kAnalysisCycleTime}},
      {"Utilisation", {kAnalysisUtilisation}},
  };
  TempDir out;
  const auto pdf = out.path() / "report.pdf";
  std::map<std::string, std::vector<std::string>> shown;
  std::string shownNote;
  ScriptPrintDialog(true, 0, pdf.string());
  ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
    for (const Row& row : rows) {
      for (int id : row.fields) {
        for (const std::string& word : Words(GetDlgItemTextBytes(dialog, id))) shown[row.label].push_back(word);
      }
    }
    shownNote = GetDlgItemTextBytes(dialog, kAnalysisCycleTimeNote);
    PressDialogButton(dialog, kAnalysisPrint);
    PressDialogButton(dialog, IDOK);
  });
  Command(15450);
  EXPECT_EQ(shown["Pierce"], (std::vector<std::string>{"1.5", "secs", "1", "off", "00:00:02"}));
  EXPECT_EQ(shown["Feed"], (std::vector<std::string>{"300.5", "mm/min", "460", "mm", "00:01:32"}));
  EXPECT_EQ(shown["Rapid"], (std::vector<std::string>{"12000", "mm/min", "1085", "mm", "00:00:05"}));
  EXPECT_EQ(shown["Utilisation"], (std::vector<std::string>{"3", "%"}));

  const auto pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const auto printed = LabelledLines(pages[0]);
  // The export's rows: the label, then the figures between the commas.
  ASSERT_EQ(ExportCuttingAnalysis(shell_.mainWindow, CurrentDocument()), 1);
  std::map<std::string, std::vector<std::string>> exported;
  std::istringstream file(ReadFileBytes(ExportFile()));
  for (std::string line; std::getline(file, line);) {
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    std::string rest = line.substr(comma + 1);
    std::replace(rest.begin(), rest.end(), ',', ' ');
    exported.emplace(std::string(TrimTrailingBlanks(line.substr(0, comma))), Words(rest));
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_EQ(printed.count(row.label), 1u) << PageText(pages[0]);
    std::vector<std::string> words;
    for (auto w = printed.at(row.label).begin() + 1; w != printed.at(row.label).end(); ++w) words.push_back(w->text);
    EXPECT_EQ(words, shown[row.label]) << "printed";
    // The export gives the usage without its "%".
    std::vector<std::string> figures = shown[row.label];
    if (figures.back() == "%") figures.pop_back();
    EXPECT_EQ(exported[row.label], figures) << "exported";
  }
  // What the post adds to the cycle time is said by all three alike: beside
  // it in the dialog, on the line under it in the report and the export.
  EXPECT_EQ(shownNote, "+ the post's 1 dwell");
  std::vector<std::string> exportedNote;
  std::istringstream again(ReadFileBytes(ExportFile()));
  for (std::string line; std::getline(again, line);) {
    if (line.find("the post's") != std::string::npos) exportedNote = Words(line.substr(line.find(',') + 1));
  }
  EXPECT_EQ(exportedNote, Words(shownNote)) << "exported";
  std::vector<std::string> printedNote;
  for (const auto& line : LinesOf(pages[0])) {
    if (!line.empty() && line.front().text == "+") {
      for (const auto& w : line) printedNote.push_back(w.text);
    }
  }
  EXPECT_EQ(printedNote, Words(shownNote)) << PageText(pages[0]);
}

// With no printer font configured, the report is printed in the printer's
// own fixed-pitch font: its colons, figures and column headings stand at
// one place on the page as they do in the text, and nothing, the rules
// included, leaves the printable area of the page set up.
TEST_F(AnalysisSessionTest, TheReportsColumnsLineUpInsideThePage) {
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  ASSERT_TRUE(StartProgram());
  Nest(3000, 1500);
  Place(Component("SHORT.cmp", "Short part", 10, 10), {100, 100});
  Place(Component("WIDE.cmp", "A wider part", 400, 300), {300, 100});
  ProgramConfiguration().system.PrinterFont = "";
  TempDir out;
  const DEVMODE pages[] = {SetUpPage(DMPAPER_A4, DMORIENT_PORTRAIT, {10, 10, 10, 10}),
                           SetUpPage(DMPAPER_A4, DMORIENT_LANDSCAPE, {10, 20, 10, 10})};
  for (const DEVMODE& page : pages) {
    SCOPED_TRACE(page.dmOrientation);
    const auto pdf = out.path() / ("report" + std::to_string(page.dmOrientation) + ".pdf");
    ScriptPrintDialog(true, 0, pdf.string(), page);
    ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
      PressDialogButton(dialog, kAnalysisPrint);
      PressDialogButton(dialog, IDOK);
    });
    Command(15450);
    const auto printed = ReadPdfPages(pdf);
    ASSERT_EQ(printed.size(), 1u);
    const PdfPage& on = printed[0];
    EXPECT_EQ(on.width > on.height, page.dmOrientation == DMORIENT_LANDSCAPE);
    const std::string text = PageText(on);
    for (const PdfWord& w : WordsOutside(on, page.margins)) {
      ADD_FAILURE() << "\"" << w.text << "\" leaves the printable area\n" << text;
    }
    // The colon after every label of the report's first part.
    std::map<std::string, PdfWord> colons;
    std::vector<std::vector<PdfWord>> details;  // Pierce, Feed, Rapid, Line Mark
    std::vector<PdfWord> cycle;
    const auto lines = LabelledLines(on);
    for (const auto& [label, words] : lines) colons.emplace(label, words.front());
    for (const char* label : {"Pierce", "Feed", "Rapid", "Line Mark"}) {
      if (lines.count(label) != 0) details.emplace_back(lines.at(label).begin() + 1, lines.at(label).end());
    }
    if (lines.count("Cycle Time") != 0) cycle.assign(lines.at("Cycle Time").begin() + 1, lines.at("Cycle Time").end());
    for (const char* label : {"Program ID", "Nest Name", "Nest Directory", "Plate Size", "Plate Type", "Utilisation",
                              "Pierce", "Feed", "Rapid", "Line Mark", "Cycle Time"}) {
      ASSERT_EQ(colons.count(label), 1u) << label << "\n" << text;
      EXPECT_NEAR(colons.at(label).box.left, colons.at("Program ID").box.left, 0.5) << label;
    }
    // The rate, the quantity or distance and the time of each detail row end
    // at one place each, the cycle time under the times.
    ASSERT_EQ(details.size(), 4u);
    ASSERT_EQ(cycle.size(), 1u);
    for (const auto& row : details) {
      ASSERT_EQ(row.size(), 5u) << text;
      for (std::size_t k : {0u, 2u, 4u}) EXPECT_NEAR(row[k].box.right, details[0][k].box.right, 0.5) << row[k].text;
    }
    EXPECT_NEAR(cycle[0].box.right, details[0][4].box.right, 0.5);
    // Each component's figures end where their column headings end.
    const auto headings = WordsOf(on, "Weight");
    ASSERT_EQ(headings.size(), 1u);
    std::vector<PdfWord> headingLine, shortLine;
    for (const auto& line : LinesOf(on)) {
      if (std::abs(line.front().box.bottom - headings[0].box.bottom) < 1.0) headingLine = line;
      if (line.front().text == "Short") shortLine = line;
    }
    ASSERT_EQ(headingLine.size(), 7u) << text;  // Name / Qty Weight Time Total Total
    ASSERT_EQ(shortLine.size(), 7u) << text;    // Short part 1 weight time weight time
    for (std::size_t k = 2; k < 7; ++k) {
      EXPECT_NEAR(shortLine[k].box.right, headingLine[k].box.right, 0.5) << headingLine[k].text;
    }
    // The rules run across the page's text width, no further.
    int rules = 0;
    for (const PdfWord& w : on.words) {
      if (w.text.size() > 20 && w.text.find_first_not_of(w.text[0]) == std::string::npos) ++rules;
    }
    EXPECT_GE(rules, 3) << "the \"=\" rule and the \"-\" rules";
  }
}

// The heading of the other nest printouts (here the hard copy) names the
// nozzle of a compensated program only when kerf programming is allowed.
TEST_F(AnalysisSessionTest, TheHardCopyHeadingNamesTheNozzleOnlyWhenAllowed) {
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  ASSERT_TRUE(StartProgram());
  Element* header = SmallNest();
  header->nest.kerfProgrammed = 1;
  header->nest.kerf = 1.5;
  TempDir out;
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    ProgramConfiguration().user.Nest.AllowKerfProg = allowed;
    const auto pdf = out.path() / (allowed ? "allowed.pdf" : "not.pdf");
    ScriptPrintDialog(true, 0, pdf.string());
    Command(1250);
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    std::string packed;
    for (char ch : text) {
      if (ch != ' ') packed += ch;
    }
    EXPECT_EQ(Count(packed, "Compensatedprogram.ANozzleSizeof1.5MMmustbeused"), allowed ? 1 : 0) << text;
    EXPECT_NE(packed.find("ProgramID:4711-NestFile:c:job1\\plate9.nst"), std::string::npos) << text;
  }
}

TEST_F(AnalysisSessionTest, ExportMatchesTheGoldenFileAndReplacesAnOldOne) {
  ASSERT_TRUE(StartProgram());
  Element* header = SmallNest();
  Place(Component("TWO.cmp", "Second part", 50, 50), {700, 300});
  header->nest.kerfProgrammed = 1;
  header->nest.kerf = 1.5;
  WriteFileBytes(ExportFile(), std::string(5000, 'x'));
  EXPECT_EQ(ExportCuttingAnalysis(shell_.mainWindow, CurrentDocument()), 1);
  EXPECT_EQ(ReadFileBytes(ExportFile()), ReadFileBytes(TestDataPath("analysis/Analysis.dat")));
}

TEST_F(AnalysisSessionTest, AbortInTheExportsBoxWritesNothing) {
  ASSERT_TRUE(StartProgram());
  SmallNest();
  // A folder where the file should be: the file cannot be made.
  std::filesystem::create_directories(ExportFile() / "kept");
  ScriptMessageBoxAnswer(IDRETRY);
  ScriptMessageBoxAnswer(IDABORT);
  EXPECT_EQ(ExportCuttingAnalysis(shell_.mainWindow, CurrentDocument()), 0);
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u) << "Retry asks again";
  EXPECT_EQ(boxes[0].text, "Can't open (create) Export file\nc:\\nest\\Analysis.dat");
  EXPECT_EQ(boxes[0].caption, "Create Analysis ExportFile");
  EXPECT_TRUE(std::filesystem::exists(ExportFile() / "kept"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(ExportFile().parent_path())) {
    left.push_back(entry.path().filename().string());
  }
  for (const std::string& name : left) EXPECT_EQ(name.find("Analysis.dat."), std::string::npos) << name;
}

// ---------------------------------------------------------------------------
// Skeleton.

class SkeletonSessionTest : public AnalysisSessionTest {
 protected:
  int SkeletonElements() {
    int n = 0;
    for (Element* e = OpenNestHeader()->nest.first; e != nullptr; e = e->next) n += e->kind == kSkeletonKind;
    return n;
  }
  bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
};

TEST_F(SkeletonSessionTest, ANewNestOpensWithTheDefaults) {
  ASSERT_TRUE(StartProgram());
  Nest(3000, 1500);
  std::vector<std::string> texts;
  std::vector<bool> enabled;
  std::vector<bool> afterHorizontal;
  std::vector<bool> afterSize;
  bool qtyChecked = false;
  ScriptDialog(kSkeletonTemplate, [&](HWND dialog) {
    texts = Fields(dialog, {kSkelExternal, kSkelInternal, kSkelMinimum, kSkelHorizontalQuantity,
                            kSkelHorizontalSpacing, kSkelVerticalQuantity, kSkelVerticalSpacing});
    qtyChecked = IsDlgButtonChecked(dialog, kSkelHorizontalQty) == BST_CHECKED &&
                 IsDlgButtonChecked(dialog, kSkelVerticalQty) == BST_CHECKED &&
                 IsDlgButtonChecked(dialog, kSkelHorizontal) != BST_CHECKED &&
                 IsDlgButtonChecked(dialog, kSkelVertical) != BST_CHECKED;
    const std::vector<int> ids{kSkelHorizontalQty, kSkelHorizontalSize, kSkelHorizontalQuantity,
                               kSkelHorizontalSpacing, kSkelVerticalQty, kSkelVerticalSize,
                               kSkelVerticalQuantity, kSkelVerticalSpacing};
    for (int id : ids) enabled.push_back(Enabled(dialog, id));
    PressDialogButton(dialog, kSkelHorizontal);
    for (int id : ids) afterHorizontal.push_back(Enabled(dialog, id));
    PressDialogButton(dialog, kSkelHorizontalSize);
    for (int id : ids) afterSize.push_back(Enabled(dialog, id));
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1560);
  EXPECT_EQ(texts, (std::vector<std::string>{"15", "10", "20", "1", "2000", "1", "2000"}));
  EXPECT_TRUE(qtyChecked);
  EXPECT_EQ(enabled, std::vector<bool>(8, false));
  EXPECT_EQ(afterHorizontal, (std::vector<bool>{true, true, true, false, false, false, false, false}));
  EXPECT_EQ(afterSize, (std::vector<bool>{true, true, false, true, false, false, false, false}));
  EXPECT_EQ(SkeletonElements(), 0);
}

TEST_F(SkeletonSessionTest, OkRefusesWhatCannotBeCut) {
  ASSERT_TRUE(StartProgram());
  Nest(3000, 1500);
  struct Case {
    std::vector<int> presses;  // check boxes and radio buttons
    int field;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {{}, kSkelExternal, "-1", kExternalBelowZeroText},
      {{}, kSkelInternal, "-0.5", kInternalBelowZeroText},
      {{}, kSkelMinimum, "-2", kMinimumBelowZeroText},
      {{kSkelHorizontal}, kSkelHorizontalQuantity, "0", kHorizontalQuantityText},
      {{kSkelHorizontal, kSkelHorizontalSize}, kSkelHorizontalSpacing, "0", kHorizontalSizeText},
      {{kSkelVertical}, kSkelVerticalQuantity, "-3", kVerticalQuantityText},
      {{kSkelVertical, kSkelVerticalSize}, kSkelVerticalSpacing, "-1", kVerticalSizeText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    int focus = 0;
    bool open = false;
    bool selected = false;
    ScriptMessageBoxAnswer(IDOK);
    ScriptDialog(kSkeletonTemplate, [&](HWND dialog) {
      for (int id : c.presses) PressDialogButton(dialog, id);
      SetDialogItemText(dialog, c.field, c.value);
      PressDialogButton(dialog, IDOK);
      open = IsWindow(dialog);
      focus = GetDlgCtrlID(GetFocus());
      std::uint32_t from = 1, to = 0;
      SendMessage(GetDlgItem(dialog, c.field), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                  reinterpret_cast<LPARAM>(&to));
      selected = from == 0 && to == std::string(c.value).size();
      PressDialogButton(dialog, IDCANCEL);
    });
    Command(1560);
    const auto boxes = ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, c.message);
    EXPECT_EQ(boxes.back().caption, kSkeletonErrorCaption);
    EXPECT_TRUE(open);
    EXPECT_EQ(focus, c.field);
    EXPECT_TRUE(selected) << "the whole text of the field is selected";
  }
  EXPECT_EQ(SkeletonElements(), 0);

  // A disabled set's values are kept without a check.
  ScriptDialog(kSkeletonTemplate, [&](HWND dialog) {
    SetDialogItemText(dialog, kSkelHorizontalSpacing, "0");
    SetDialogItemText(dialog, kSkelVerticalQuantity, "0");
    PressDialogButton(dialog, IDOK);
  });
  Command(1560);
  SkeletonParameters p{};
  ASSERT_NE(GetSkeletonParameters(CurrentDocument(), p), nullptr);
  EXPECT_EQ(p.horizontalSize, 0);
  EXPECT_EQ(p.verticalQuantity, 0);
}

TEST_F(SkeletonSessionTest, OkReplacesTheParametersCancelKeepsThem) {
  ASSERT_TRUE(StartProgram());
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "skel.nst");
    PressDialogButton(dialog, IDOK);
  });
  ScriptDialog("NEWNEST", [](HWND dialog) {
    SetDialogItemText(dialog, 157, "3000");
    SetDialogItemText(dialog, 158, "1500");
    PressDialogButton(dialog, IDOK);
  });
  Command(1050);  // new nest
  ASSERT_NE(OpenNestHeader(), nullptr);
  for (const char* size : {"500", "750"}) {
    const bool first = size[0] == '5';
    ScriptDialog(kSkeletonTemplate, [&](HWND dialog) {
      if (first) {
        PressDialogButton(dialog, kSkelHorizontal);
        PressDialogButton(dialog, kSkelHorizontalSize);
        PressDialogButton(dialog, kSkelVertical);
      }
      SetDialogItemText(dialog, kSkelHorizontalSpacing, size);
      SetDialogItemText(dialog, kSkelVerticalQuantity, "3");
      SetDialogItemText(dialog, kSkelMinimum, "12.5");
      PressDialogButton(dialog, IDOK);
    });
    Command(1560);
  }
  EXPECT_EQ(SkeletonElements(), 1);
  EXPECT_EQ(CurrentDocument().modified, 1);
  Command(1150);  // save
  ASSERT_EQ(CurrentDocument().modified, 0);

  // Cancel after editing leaves the nest and its modified flag.
  ScriptDialog(kSkeletonTemplate, [&](HWND dialog) {
    SetDialogItemText(dialog, kSkelExternal, "99");
    PressDialogButton(dialog, kSkelHorizontal);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1560);
  EXPECT_EQ(CurrentDocument().modified, 0);
  SkeletonParameters p{};
  ASSERT_NE(GetSkeletonParameters(CurrentDocument(), p), nullptr);
  EXPECT_EQ(p.externalClearance, 15);
  EXPECT_EQ(p.horizontalFlags, kSkeletonSetOn | kSkeletonBySize);
  Stop();
  EndUiScript();

  // The nest file brings them back.
  ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\skel.nst"));
  std::vector<std::string> texts;
  bool bySize = false;
  ScriptDialog(kSkeletonTemplate, [&](HWND dialog) {
    texts = Fields(dialog, {kSkelExternal, kSkelInternal, kSkelMinimum, kSkelHorizontalSpacing,
                            kSkelVerticalQuantity});
    bySize = IsDlgButtonChecked(dialog, kSkelHorizontalSize) == BST_CHECKED &&
             IsDlgButtonChecked(dialog, kSkelVertical) == BST_CHECKED;
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1560);
  EXPECT_EQ(texts, (std::vector<std::string>{"15", "10", "12.5", "750", "3"}));
  EXPECT_TRUE(bySize);
}

}  // namespace
}  // namespace korv::testing
