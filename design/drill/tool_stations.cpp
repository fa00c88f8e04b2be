/*
 * Puts the job's tools in order and gives each the number of a station on the machine. OrderTools
 * numbers the tools and makes each station equal to the number. AssignToolStations walks that
 * ordered list, so it must run afterwards, and overwrites the stations from a table such as
 * ReadToolStations takes from the profile file. The first entry that is not all zeros decides the
 * way of matching: sequence 0 compares type and sizes, other values the tool's place in the order.
 * Failures come back as 0 with the job's message set.
 */
#include "design/drill/tool_stations.h"

#include <algorithm>
#include <cstdio>

#include "common/model/tolerances.h"
#include "design/drill/drill_post_processor.h"
#include "platform/profile/profile.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

// The size key that orders tools within a type.
double SizeKey(const DrillTool* t) {
  switch (t->type) {
    case kHoleTool:
    case kCSinkTool:
    case kTapTool:
      return t->size1;
    case kSlotTool:
    case kRectTool:
      return t->size1 * t->size2;
    case kCRectTool:
      // Four cut corners of half a square each: 10 x 6 with corner 1 gives 60 - 2 = 58.
      return t->size1 * t->size2 - 2 * t->corner * t->corner;
    case kFRectTool:
      return t->size1 * t->size2 - PI * t->corner * t->corner + t->corner * t->corner;
    default:
      return 0;
  }
}

// True when `a` comes before `b` (b created earlier than a is not asked).
bool ComesFirst(const DrillTool* candidate, const DrillTool* best) {
  // Written for the scan in OrderTools: two Marks each come before the other, so this cannot serve
  // as a std::sort comparison.
  if (candidate->type != best->type) return candidate->type < best->type;
  // Of several Mark or Centre tools the last made comes first.
  if (candidate->type == kMarkTool || candidate->type == kCentreTool) return true;
  // Strict, so the scan in list order keeps the earlier of two tools of equal size.
  return SizeKey(candidate) < SizeKey(best);
}

// Station values are single precision, as the hole sets' sizes are.
bool SameValue(double a, double b) { return static_cast<float>(a) == static_cast<float>(b); }

bool HoldsTool(const ToolStationEntry& e, const DrillTool* t) {
  return e.toolType == t->type && SameValue(e.size1, t->size1) && SameValue(e.size2, t->size2) &&
         SameValue(e.angle, t->angle) && SameValue(e.corner, t->corner);
}

}  // namespace

// Reports no error: reading stops at the first field that does not parse, and the rest stay 0.
// "3,0,1,2,3.5" is station 3, sequence 0, kind 1, tool type 2 and size1 3.5, with size2, angle and
// corner 0.
ToolStationEntry ParseToolStation(std::string_view text) {
  ToolStationEntry e;
  int ints[4] = {0, 0, 0, 0};
  double reals[4] = {0, 0, 0, 0};
  std::size_t at = 0;
  for (int field = 0; field < 8; ++field) {
    std::string_view rest = text.substr(at);
    std::size_t used = 0;
    if (field < 4) {
      double v = StrToDoubleC(rest, &used);
      // An integer field stops at a decimal point, as %d does.
      std::string_view digits = rest.substr(0, used);
      std::size_t point = digits.find_first_of(".eE");
      if (point != std::string_view::npos) {
        // The point is left unread, so the comma test below ends the loop: "1,0.5,2" gives station
        // 1 and sequence 0, and the 2 is not read.
        used = point;
        v = StrToDoubleC(rest.substr(0, point));
      }
      if (used == 0) break;
      ints[field] = TruncatedSaturated<int>(v);
    } else {
      double v = StrToDoubleC(rest, &used);
      if (used == 0) break;
      reals[field - 4] = v;
    }
    at += used;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size() || text[at] != ',') break;
    ++at;
  }
  e.station = ints[0];
  e.sequence = ints[1];
  e.kind = ints[2];
  e.toolType = ints[3];
  e.size1 = reals[0];
  e.size2 = reals[1];
  e.angle = reals[2];
  e.corner = reals[3];
  e.empty = e.station == 0 && e.sequence == 0 && e.kind == 0 && e.toolType == 0 && e.size1 == 0 && e.size2 == 0 &&
            e.angle == 0 && e.corner == 0;
  return e;
}

std::vector<ToolStationEntry> ReadToolStations(const std::filesystem::path& file, std::string_view section) {
  std::vector<ToolStationEntry> table;
  int count = GetPrivateProfileInt(section, "ToolStations", 0, file);
  if (count < 1) return table;
  if (count > kMaxToolStations) count = kMaxToolStations;
  // A missing ToolStation key yields an all-zero entry, which keeps its place here and is dropped
  // by AssignToolStations.
  for (int k = 1; k <= count; ++k) {
    std::string value =
        GetPrivateProfileString(section, FormatC("ToolStation%d", k), "0,0,0,0,0,0,0,0", file);
    if (value.size() > 255) value.resize(255);
    table.push_back(ParseToolStation(value));
  }
  return table;
}

int OrderTools(DrillJob& job) {
  job.toolCount = 0;
  job.firstOrdered = job.lastOrdered = nullptr;
  for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) {
    t->ordered = 0;
    t->orderedNext = t->orderedPrev = nullptr;
  }
  // Selection sort: each round takes the foremost of the tools not yet ordered and hangs it on the
  // end of the ordered list.
  for (;;) {
    DrillTool* best = nullptr;
    for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) {
      if (t->ordered != 0) continue;
      if (best == nullptr || ComesFirst(t, best)) best = t;
    }
    if (best == nullptr) break;
    best->number = ++job.toolCount;
    best->station = best->number;
    best->ordered = 1;
    best->orderedPrev = job.lastOrdered;
    (job.lastOrdered != nullptr ? job.lastOrdered->orderedNext : job.firstOrdered) = best;
    job.lastOrdered = best;
  }
  // The rebuild below serves a single region, so exactly one must exist. The tools are already
  // ordered and numbered when this fails.
  if (job.firstRegion == nullptr || job.firstRegion != job.lastRegion) {
    SetJobMessage(job, "Invalid base clamping region. Contact Orvane.");
    return 0;
  }
  // Rebuild the base region's region tool list in tool order.
  ClampRegion* base = job.firstRegion;
  // OptimiseToolPaths follows this list from tool to tool, so its chained travel is right only
  // when the list is in tool order.
  base->first = base->last = nullptr;
  for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) {
    RegionTool* rt = t->regionEntry;
    if (rt == nullptr) continue;
    rt->next = nullptr;
    rt->prev = base->last;
    (base->last != nullptr ? base->last->next : base->first) = rt;
    base->last = rt;
  }
  return 1;
}

namespace {

// A tool as the user knows it: its type and sizes.
std::string ToolText(const DrillTool& t) {
  const char* name = DrillToolTypeName(t.type);
  switch (t.type) {
    case kMarkTool:
    case kCentreTool:
      return name;
    case kHoleTool:
    case kCSinkTool:
    case kTapTool:
      return FormatC("%s %g mm", name, t.size1);
    default:
      return FormatC("%s %g x %g mm", name, t.size1, t.size2);
  }
}

// The tools no station takes and what the user can do, within the room the
// job's message leaves after the count.
std::string UnplacedToolsText(const std::vector<const DrillTool*>& tools) {
  if (tools.empty()) return {};
  const std::string ways = tools.size() == 1 ? kOneToolWayOn : kToolsWayOn;
  // Room for " and 100 more" is kept while tools remain to be named.
  constexpr std::size_t kMoreRoom = 13;
  // The 3 is the line break before the text plus the full stop and line break after the list. The
  // counts are taken as three digits.
  const std::size_t room = kJobMessageLength - FormatC(kToolsNotPlacedFormat, 100, 100).size() -
                           std::string(kNoStationTakes).size() - ways.size() - 3;
  std::string list;
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const std::string next = (i > 0 ? ", " : "") + ToolText(*tools[i]);
    const bool last = i + 1 == tools.size();
    // The first tool is named however long its text is. With five tools and two named, i is 2 and
    // the list ends in " and 3 more".
    if (i > 0 && list.size() + next.size() + (last ? 0 : kMoreRoom) > room) {
      list += FormatC(" and %d more", static_cast<int>(tools.size() - i));
      break;
    }
    list += next;
  }
  return std::string("\n") + kNoStationTakes + list + ".\n" + ways;
}

// The free station with the fewest uses; of equals, the one read last.
ToolStationEntry* FreeStation(std::vector<ToolStationEntry>& table) {
  ToolStationEntry* best = nullptr;
  for (ToolStationEntry& e : table) {
    // Matched stations are held for a tool of their own, even before that tool has taken them.
    if (e.matched != 0) continue;
    if (!(e.kind == 2 || (e.kind == 1 && e.uses == 0))) continue;
    if (best == nullptr || e.uses <= best->uses) best = &e;
  }
  return best;
}

// Gives each tool the station that holds it, or a free one; the tools no
// station takes are added to `failed`.
void MatchByTool(DrillJob& job, std::vector<ToolStationEntry>& table, bool markSharing,
                 std::vector<const DrillTool*>& failed) {
  // Stations whose own tool is in the job are set aside first; otherwise an earlier tool without a
  // station could take one as free.
  for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) {
    for (ToolStationEntry& e : table) {
      if (e.uses == 0 && HoldsTool(e, t)) e.matched = 1;
    }
  }
  DrillTool* pendingMark = nullptr;
  for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) {
    ToolStationEntry* own = nullptr;
    for (ToolStationEntry& e : table) {
      if (e.uses == 0 && HoldsTool(e, t)) {
        own = &e;
        break;
      }
    }
    ToolStationEntry* chosen = own;
    if (chosen == nullptr && markSharing && t->type == kMarkTool && t->orderedNext != nullptr) {
      // The Mark waits for the station of the next tool that gets one, and does not count as a use
      // of it. A Mark at the end of the order has nothing to wait for and needs a station itself.
      pendingMark = t;
      continue;
    }
    if (chosen == nullptr) chosen = FreeStation(table);
    if (chosen == nullptr) {
      failed.push_back(t);
      continue;
    }
    t->station = chosen->station;
    ++chosen->uses;
    if (pendingMark != nullptr) {
      pendingMark->station = chosen->station;
      pendingMark = nullptr;
    }
  }
}

const ToolStationEntry* EntryForSequence(const std::vector<ToolStationEntry>& table, int sequence) {
  for (const ToolStationEntry& e : table) {
    if (e.sequence == sequence) return &e;
  }
  return nullptr;
}

// Returns by how many the tools outnumber the stations. A tool whose place has no entry keeps the
// station it had.
int MatchByPosition(DrillJob& job, const std::vector<ToolStationEntry>& table, bool markSharing) {
  if (job.toolCount > static_cast<int>(table.size())) return job.toolCount - static_cast<int>(table.size());
  // The sign of the first entry picks the direction for the whole table: 1 is the first tool, -1
  // the last.
  if (table.front().sequence > 0) {
    int counter = 0;
    for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) {
      ++counter;
      if (const ToolStationEntry* e = EntryForSequence(table, counter)) {
        t->station = e->station;
        // The next tool then counts the same place and shares the Mark's station.
        if (markSharing && t->type == kMarkTool) --counter;
      }
    }
  } else {
    int counter = 0;
    for (DrillTool* t = job.lastOrdered; t != nullptr; t = t->orderedPrev) {
      --counter;
      if (const ToolStationEntry* e = EntryForSequence(table, counter)) {
        t->station = e->station;
        // Going backwards, the Mark is reached after its partner. For Mark, A, B the places are B
        // -1 and A -2, and stepping back up lets the Mark be -2 as well.
        if (markSharing && t->orderedPrev != nullptr && t->orderedPrev->type == kMarkTool) ++counter;
      }
    }
  }
  return 0;
}

}  // namespace

// The field order and the kinds told here must stay in step with ParseToolStation and FreeStation.
std::string NoToolStationsText(int ppNumber, const std::filesystem::path& configurationFile) {
  return FormatC("No tool stations are set up for drilling post processor %d.\n", ppNumber) + "Set them in " +
         DrillSettingsPlace(ppNumber, configurationFile) +
         ": ToolStations=<number of stations>, and ToolStation1= up to ToolStation<number>=, each "
         "<station>,<sequence>,<kind>,<tool type>,<size 1>,<size 2>,<angle>,<corner>: the number the machine knows "
         "the station by; 0 to match tools by what they are, or the tool's place in the tool order; 0 when the "
         "station holds its own tool only, 1 when it also takes one tool that has no station of its own, 2 when it "
         "takes any number of those; then the type (0 Mark, 1 Centre, 2 Hole, 3 C/Sink, 4 Tap, 5 Slot, 6 Rect, "
         "7 C/Rect, 8 F/Rect) and the sizes of the station's own tool.";
}

// The same test by which AssignToolStations drops entries, so true means its table will not be
// empty.
bool HasToolStation(const std::vector<ToolStationEntry>& stations) {
  return std::any_of(stations.begin(), stations.end(), [](const ToolStationEntry& e) { return !e.empty; });
}

int AssignToolStations(DrillJob& job, std::vector<ToolStationEntry> stations, int typeCode, int ppNumber,
                       const std::filesystem::path& configurationFile) {
  bool hasMark = false;
  for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) hasMark = hasMark || t->type == kMarkTool;
  const bool markSharing = typeCode == 2 && job.toolCount > 1 && hasMark;
  // A station of all zeros (a missing entry) holds nothing and takes nothing.
  std::vector<ToolStationEntry> table;
  for (const ToolStationEntry& e : stations) {
    if (!e.empty) table.push_back(e);
  }
  if (table.empty()) {
    // The job's message is short: the run names every field before it
    // makes a job (NoToolStationsText).
    SetJobMessage(job, FormatC("No tool stations are set up for drilling post processor %d.\nSet ToolStations= and "
                               "ToolStation1= up to ToolStation<number>= in %s.",
                               ppNumber, DrillSettingsPlace(ppNumber, configurationFile).c_str()));
    return 0;
  }
  // The Mark shares a station, so it is left out of the count while matching: by position, five
  // tools with a Mark fit four stations. The count is put back before returning.
  if (markSharing) --job.toolCount;
  std::vector<const DrillTool*> unplaced;
  const bool byTool = table.front().sequence == 0;
  int failed = 0;
  if (byTool) {
    MatchByTool(job, table, markSharing, unplaced);
    failed = static_cast<int>(unplaced.size());
  } else {
    failed = MatchByPosition(job, table, markSharing);
  }
  const int tools = job.toolCount;
  if (markSharing) ++job.toolCount;
  if (failed == 0) return 1;
  if (byTool || failed < tools) {
    // Matched by tool, the tools no station takes are known: they are named
    // with the ways on, a station for them or their holes left out.
    SetJobMessage(job, FormatC(kToolsNotPlacedFormat, failed, tools) + UnplacedToolsText(unplaced));
  } else {
    SetJobMessage(job, FormatC("Internal tool optimisation failure, please contact Orvane\n\nFailed tools: %d\n"
                               "Number of tools: %d\nNumber of stations: %d\nPP #:%d",
                               failed, tools, static_cast<int>(stations.size()), ppNumber));
  }
  return 0;
}

}  // namespace korv
