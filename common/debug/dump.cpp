/*
 * Turns the document's linked lists into text for the dump, and times the making of construction
 * lines. DumpDatabase writes two header lines and walks the top-level list; Dumper chooses a
 * printer by element kind, and the printers of profiles, components, sets, nests and groups walk
 * their own inner lists. The lines go into one vector in walking order, which lets a group put its
 * selection mark on the line added last. The dump only reads the document, whereas DrawTestLines
 * adds elements to it.
 */
#include "common/debug/dump.h"

#include <climits>
#include <cmath>

#include "common/geom/line_construct.h"
#include "common/model/tolerances.h"
#include "platform/clock/clock.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"
#include "platform/win/win_types.h"

namespace korv {

namespace {

// Starts with a space and a comma because it is appended to a finished line, as in "P 4 ,Active".
constexpr char kActive[] = " ,Active";

// %d of a double truncated toward zero. Values beyond the integer range
// (such as the 1e20 of an empty box) print as the nearest integer limit.
int T(double v) { return TruncatedSaturated<int>(v); }

// A null link prints as -1, so "N 7 P -1" belongs to the first element of a list, with number 7
// after it.
int Num(const Element* e) { return e != nullptr ? static_cast<int>(e->number) : -1; }
// N and P read the links of their argument, so unlike Num they need a non-null element.
int N(const Element* e) { return Num(e->next); }
int P(const Element* e) { return Num(e->prev); }

// Index 0 already counts as selected; only a negative index means that the element is not active.
const char* Active(const Element* e) { return e->activeIndex >= 0 ? kActive : ""; }

// Appends to the caller's vector through a reference, so the vector must outlive the dumper.
// Inside the class the name Element means the method, which is why the type is written
// korv::Element.
class Dumper {
 public:
  explicit Dumper(std::vector<std::string>& lines) : lines_(lines) {}

  void Element(const korv::Element* e) {
    switch (e->kind) {
      case kPointKind:
        Add(FormatC("%d\tPOINT (%d, %d) N %d P %d - On %d Profiles%s", Num(e),
                    T(e->point.position.x), T(e->point.position.y), N(e), P(e), e->useCount,
                    Active(e)));
        break;
      case kLineKind: {
        const LineData& l = e->line;
        Add(FormatC("%d\tLINE (%d, %d) -> (%d, %d) YDist %d N %d P %d - On %d Profiles%s", Num(e),
                    T(l.start.x), T(l.start.y), T(l.end.x), T(l.end.y), T(l.d), N(e), P(e),
                    e->useCount, Active(e)));
        break;
      }
      case kCircleKind: {
        const CircleData& c = e->circle;
        Add(FormatC("%d\tCIRCLE (%d, %d) Rad %d N %d P %d - On %d Profiles%s", Num(e),
                    T(c.centre.x), T(c.centre.y), T(c.radius), N(e), P(e), e->useCount,
                    Active(e)));
        break;
      }
      case kProfileKind:
        Profile(e);
        break;
      case kComponentKind:
        Component(e);
        break;
      case kSetKind:
        Set(e);
        break;
      case kNestKind:
        Nest(e);
        break;
      case kTextKind:
        // Text and dimension lines come from helpers shared with Member: the lead is empty here
        // and a tab for an element inside a nest or group. The helpers leave out the selection
        // mark, so each caller adds it.
        Add(TextLine(e, "") + Active(e));
        break;
      case kDimLineKind:
      case kDimRadiusKind:
      case kDimDiameterKind:
      case kDimAngleKind:
        Add(DimensionLine(e, "") + Active(e));
        break;
      case kGroupKind:
        Group(e);
        break;
      default:
        // The line gives no number of its own, only those of the two neighbours, by which the
        // element can be found in the list.
        Add(FormatC("*** UNKNOWN ELEMENT TYPE! N %d P %d", N(e), P(e)));
        break;
    }
  }

 private:
  void Add(std::string line) { lines_.push_back(std::move(line)); }

  static std::string TextLine(const korv::Element* e, const char* lead) {
    return FormatC("%s%d\tTEXT '%s' at ( %d, %d ) N %d P %d", lead, Num(e), e->text.c_str(),
                   T(e->textData.position.x), T(e->textData.position.y), N(e), P(e));
  }

  // The default branch formats an angle without testing for it, so a caller must pass one of the
  // four dimension kinds.
  static std::string DimensionLine(const korv::Element* e, const char* lead) {
    switch (e->kind) {
      case kDimLineKind:
        return FormatC("%s%d\tDIM LINE at ( %d, %d ) len %d N %d P %d", lead, Num(e),
                       T(e->dimLine.anchor.x), T(e->dimLine.anchor.y), T(e->dimLine.value), N(e),
                       P(e));
      case kDimRadiusKind:
        return FormatC("%s%d\tDIM RADIUS at ( %d, %d ) rad %d N %d P %d", lead, Num(e),
                       T(e->dimRadius.anchor.x), T(e->dimRadius.anchor.y), T(e->dimRadius.value),
                       N(e), P(e));
      case kDimDiameterKind:
        // Diameters use the same dimRadius record as radii, and the value is printed as stored,
        // without doubling.
        return FormatC("%s%d\tDIM DIAMETER at ( %d, %d ) diam %d N %d P %d", lead, Num(e),
                       T(e->dimRadius.anchor.x), T(e->dimRadius.anchor.y), T(e->dimRadius.value),
                       N(e), P(e));
      default:
        // The angle is stored in radians: 1.0 becomes 57.29 degrees and prints as 57.
        return FormatC("%s%d\tDIM ANGLE at ( %d, %d ) angle %d N %d P %d", lead, Num(e),
                       T(e->dimAngle.anchor.x), T(e->dimAngle.anchor.y),
                       T(RadiansToDegrees(e->dimAngle.angle)), N(e), P(e));
    }
  }

  void Profile(const korv::Element* e) {
    const ProfileData& p = e->profile;
    // The open flag counts only once the complete flag is set, so a profile with the open flag
    // alone prints as INCOMPLETE.
    const char* state = (p.flags & kProfileComplete) == 0 ? "INCOMPLETE"
                        : (p.flags & kProfileOpen) != 0   ? "COMPLETE OPEN"
                                                          : "COMPLETE";
    Add(FormatC("%d\t%s PROFILE Area %d Perim %d H %d, T %d On %d Components%s", Num(e), state,
                T(p.area), T(p.perimeter), Num(p.first), Num(p.last), p.users, Active(e)));
    Add(FormatC("\t%d Elements BL( %d, %d ) TR( %d, %d ) N %d P %d", p.count, T(p.lowerLeft.x),
                T(p.lowerLeft.y), T(p.upperRight.x), T(p.upperRight.y), N(e), P(e)));
    // The number in brackets names the element that the entry refers to, or is -1 for none; that
    // element's geometry is not repeated here.
    for (const korv::Element* pe = p.first; pe != nullptr; pe = pe->next) {
      Add(FormatC("\t\t%d\tPFELEM ( %d ) Dir = %d Dest (%d, %d) N %d P %d", Num(pe),
                  Num(pe->pfElem.base), pe->pfElem.direction, T(pe->pfElem.destination.x),
                  T(pe->pfElem.destination.y), N(pe), P(pe)));
    }
  }

  void ComponentElement(const korv::Element* ce, const char* tag) {
    const ComponentElemData& c = ce->cmpElem;
    // For a hole set no leads or kerf side are printed, and the target's number appears twice,
    // once after the tag and once as the set.
    if (c.role == kRoleHoleSet) {
      Add(FormatC("\t\t%d\t%s (%d), Set(%d) N %d P %d", Num(ce), tag, Num(c.target), Num(c.target),
                  N(ce), P(ce)));
      return;
    }
    Add(FormatC("\t\t%d\t%s (%d), LIn(%d, %d) LOut(%d, %d) KerfSide %d N %d P %d", Num(ce), tag,
                Num(c.target), T(c.leadIn.entry.x), T(c.leadIn.entry.y), T(c.leadOut.end.x),
                T(c.leadOut.end.y), c.leadIn.side, N(ce), P(ce)));
  }

  void Component(const korv::Element* e) {
    const ComponentData& c = e->cmp;
    // A component holds two separate lists: H and T are the ends of the ordinary one, HK and TK
    // the ends of the kerf one, and both are walked below.
    Add(FormatC("%d\tCMP %s\\%s : Area %d Perim %d H %d, T %d, HK %d, TK %d%s", Num(e),
                e->directory.c_str(), e->name.c_str(), T(c.area), T(c.perimeter), Num(c.first),
                Num(c.last), Num(c.kerfFirst), Num(c.kerfLast), Active(e)));
    Add(FormatC("\tDescription element %d, %d Elements BL( %d, %d ) TR( %d, %d ) PlateType %d, N %d P %d",
                Num(c.description), c.count, T(c.lowerLeft.x), T(c.lowerLeft.y), T(c.upperRight.x),
                T(c.upperRight.y), c.plateType, N(e), P(e)));
    // The description is optional; without one the line above shows -1 for it and this line is
    // left out.
    if (c.description != nullptr) {
      Add(FormatC("\t\t%d\tCMP DESC %s", Num(c.description), c.description->description.c_str()));
    }
    for (const korv::Element* ce = c.first; ce != nullptr; ce = ce->next) {
      ComponentElement(ce, "CMPELEM");
    }
    // Kerf entries print in the same layout, so the k at the end of the tag is what tells them
    // apart.
    for (const korv::Element* ce = c.kerfFirst; ce != nullptr; ce = ce->next) {
      ComponentElement(ce, "CMPELEMk");
    }
  }

  void Set(const korv::Element* e) {
    const SetData& s = e->set;
    Add(FormatC("%d\tSET Type %d HoleType %d H %d, T %d On %d Component(s)%s", Num(e),
                s.params.setKind, s.params.holeKind, Num(s.first), Num(s.last), s.users,
                Active(e)));
    Add(FormatC("\tBL( %d, %d ) TR( %d, %d ) N %d P %d", T(s.lowerLeft.x), T(s.lowerLeft.y),
                T(s.upperRight.x), T(s.upperRight.y), N(e), P(e)));
    for (const korv::Element* h = s.first; h != nullptr; h = h->next) {
      Add(FormatC("\t\t%d\tSETELEM Pos (%d, %d) N %d P %d", Num(h), T(h->setElem.position.x),
                  T(h->setElem.position.y), N(h), P(h)));
    }
  }

  // Prints one child of a nest or a group. The known kinds fill `line`, which gets its selection
  // mark in one place at the end; an unknown kind adds its own line and returns, so it never shows
  // a mark.
  void Member(const korv::Element* m, bool inGroup) {
    std::string line;
    switch (m->kind) {
      case kNestElemKind: {
        const NestElemData& n = m->nestElem;
        // Only the line for a nest carries the TC value; the other fields are the same in both.
        // The angle goes through %g and keeps its fraction, so 22.5 prints as 22.5 while a
        // position of 22.5 prints as 22.
        if (inGroup) {
          line = FormatC("\t%d\tNESTELEM (%d) at ( %d, %d ) Chain %d Ord %d Mir %d Angle %s N %d P %d",
                         Num(m), Num(n.definition), T(n.position.x), T(n.position.y), n.chain,
                         static_cast<int>(m->order), n.mirror, FormatC("%g", n.angle).c_str(),
                         N(m), P(m));
        } else {
          line = FormatC(
              "\t%d\tNESTELEM (%d) at ( %d, %d ) Chain %d Ord %d TC %d Mir %d Angle %s N %d P %d",
              Num(m), Num(n.definition), T(n.position.x), T(n.position.y), n.chain,
              static_cast<int>(m->order), n.tooClose, n.mirror, FormatC("%g", n.angle).c_str(),
              N(m), P(m));
        }
        break;
      }
      case kPlateKind:
        line = FormatC("\t%d\tPLATE N %d P %d", Num(m), N(m), P(m));
        break;
      case kTextKind:
        line = TextLine(m, "\t");
        break;
      case kHeadSpacingKind:
        line = FormatC("\t%d\tHEADSPACING at ( %d, %d ) N %d P %d", Num(m),
                       T(m->headSpacing.position.x), T(m->headSpacing.position.y), N(m), P(m));
        break;
      case kStopKind:
      case kStartKind:
        // Stops and starts share the marker record, so only the word printed depends on the kind.
        line = FormatC("\t%d\t%s at ( %d, %d ) Ord %d Arc %d N %d P %d", Num(m),
                       m->kind == kStopKind ? "STOP" : "START", T(m->marker.position.x),
                       T(m->marker.position.y), static_cast<int>(m->order), m->marker.arc, N(m),
                       P(m));
        break;
      case kIcmKind:
        line = FormatC("\t%d\tICM Start ( %d, %d ) End ( %d, %d ) Feed %d N %d P %d", Num(m),
                       T(m->icm.start.x), T(m->icm.start.y), T(m->icm.end.x), T(m->icm.end.y),
                       m->icm.feed, N(m), P(m));
        break;
      case kDimLineKind:
      case kDimRadiusKind:
      case kDimDiameterKind:
      case kDimAngleKind:
        line = DimensionLine(m, "\t");
        break;
      case kSkeletonKind:
        line = FormatC("\t%d\tSKELETON N %d P %d", Num(m), N(m), P(m));
        break;
      default:
        Add(FormatC("\t*** UNKNOWN ELEMENT TYPE! N %d P %d", N(m), P(m)));
        return;
    }
    Add(line + Active(m));
  }

  void Nest(const korv::Element* e) {
    const NestData& n = e->nest;
    Add(FormatC("%d\tNEST %s : H %d, T %d, %d Elements Size %d * %d * %d N %d P %d Looping %d Type %d",
                Num(e), e->name.c_str(), Num(n.first), Num(n.last), n.count, T(n.size[0]),
                T(n.size[1]), T(n.size[2]), N(e), P(e), n.looping, n.type));
    for (const korv::Element* m = n.first; m != nullptr; m = m->next) Member(m, false);
  }

  void Group(const korv::Element* e) {
    const GroupData& g = e->group;
    // A dot keeps the place of a flag that is clear: with flagM set and flagC clear the line shows
    // "M .".
    Add(FormatC("%d\tGROUP  %s\\%s : H %d T %d CH %d CT %d %c %c N %d P %d", Num(e),
                e->directory.c_str(), e->name.c_str(), Num(g.first), Num(g.last),
                Num(g.pathFirst), Num(g.pathLast), g.flagM != 0 ? 'M' : '.',
                g.flagC != 0 ? 'C' : '.', N(e), P(e)));
    for (const korv::Element* m = g.first; m != nullptr; m = m->next) Member(m, true);
    // The path is a second list beside the members. An element of another kind in it is reported,
    // and the walk goes on with the next one.
    for (const korv::Element* p = g.pathFirst; p != nullptr; p = p->next) {
      if (p->kind != kGroupPathKind) {
        Add(FormatC("\t*** UNKNOWN ELEMENT TYPE! N %d P %d", N(p), P(p)));
        continue;
      }
      const GroupPathData& path = p->groupPath;
      const char* f = path.flag1 != 0 ? "F" : "R";
      const char* l = path.flag2 != 0 ? "L" : ".";
      // Type 3 prints as an arc with its centre, type 2 as a line with its two ends. For other
      // values the line gives just the element's number, without coordinates or links.
      if (path.segmentType == 3) {
        Add(FormatC("\t%d\tGE CFPArc at Start ( %d, %d ) End ( %d, %d ) Centre ( %d, %d ) D %d %s %s K %d N %d P %d",
                    Num(p), T(path.start.x), T(path.start.y), T(path.end.x), T(path.end.y),
                    T(path.centre.x), T(path.centre.y), path.dFlag, f, l, path.kFlag, N(p), P(p)));
      } else if (path.segmentType == 2) {
        Add(FormatC("\t%d\tGE CFPLine at Start ( %d, %d ) End ( %d, %d ) %s %s K %d N %d P %d",
                    Num(p), T(path.start.x), T(path.start.y), T(path.end.x), T(path.end.y), f, l,
                    path.kFlag, N(p), P(p)));
      } else {
        Add(FormatC("\t%d\tGE *** UNKNOWN TYPE!", Num(p)));
      }
    }
    // A group's selection shows on the last line printed for it.
    if (e->activeIndex >= 0) lines_.back() += kActive;
  }

  std::vector<std::string>& lines_;
};

}  // namespace

std::vector<std::string> DumpDatabase(const DesignDatabase& design, double scale,
                                      double gravityPixels) {
  std::vector<std::string> lines;
  lines.push_back(FormatC("%d Elements H = %d, T = %d : %d Sets", design.elementCount,
                          Num(design.first), Num(design.last), design.setCount));
  // The gravity field is turned back from pixels into millimetres, 8 pixels at scale 4 giving 2; a
  // scale of zero prints 0 instead of dividing by it.
  lines.push_back(FormatC("Scale = %f pixels/mm, Gravity Field = %f mm", scale,
                          scale != 0.0 ? gravityPixels / scale : 0.0));
  Dumper dumper(lines);
  for (const Element* e = design.first; e != nullptr; e = e->next) dumper.Element(e);
  return lines;
}

bool ReadTestLineCount(const std::string& field, int& count) {
  // Characters after the fortieth are dropped. An empty text returns before `count` is written, so
  // the caller's value stands.
  std::string text = field.substr(0, 40);
  if (text.empty()) return false;
  long n = AtoiC(text);
  // Where long is wider than int, a value such as 3000000000 becomes INT_MAX instead of wrapping
  // to a negative count.
  count = n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : static_cast<int>(n));
  return true;
}

// The lines stay in the document, since nothing here removes them. A count of zero or less makes
// none but still reports the time. The sink, the program and its two services may each be null,
// and the step that needs them is then skipped.
void DrawTestLines(DrawSink* dc, DesignDatabase& design, int n) {
  StatusSink* status = design.program != nullptr ? design.program->status : nullptr;
  if (status != nullptr) status->SetWaitCursor(true);
  const std::int64_t start = SteadyNowMs();
  for (int i = 0; i < n; ++i) {
    // The lines share their first point while the second moves with i: the line for i = 0 is
    // vertical, and the one for i = 100 passes through (100, 1000).
    Element* line = CreateLineTwoPoints(design, {0.0, 0.0}, {static_cast<double>(i), 1000.0}, 0);
    if (dc != nullptr && line != nullptr) dc->DrawElement(design, *line, kPenByState);
  }
  // The time covers drawing as well as creation; 1500 milliseconds are reported as 1.5 secs.
  const std::int64_t ticks = SteadyNowMs() - start;
  double seconds = static_cast<double>(ticks) * 0.001;
  if (design.program != nullptr && design.program->messages != nullptr) {
    design.program->messages->ShowMessageBox(
        FormatC("Bytes Available = %lu\nTime taken = %g secs", 1048576UL, seconds), "Statistics",
        MB_OK | MB_ICONINFORMATION);
  }
  if (status != nullptr) status->SetWaitCursor(false);
}

}  // namespace korv
