/*
 * Holds the current lead settings in program state and moves them between their sources and the
 * options fields. LoadLeadSettings fills them from a process record, a component or a placed
 * instance; ShowComponentOptions turns them into texts, and StoreComponentOptions checks the texts
 * and writes values back. SaveComponentOptions stores first and goes on to the process table only
 * when that succeeded. Angles are radians in the settings and degrees in the texts.
 */
#include "common/component/lead_settings.h"

#include <cmath>

#include "common/component/lead_records.h"
#include "common/component/process_leads.h"
#include "common/model/tolerances.h"
#include "common/program/program_state.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// At most the first 80 characters of a field are read.
double ReadField(const std::string& text) { return StrToDoubleC(std::string_view(text).substr(0, 80)); }

const Element* FirstElementOf(const Element* component) {
  return component != nullptr && component->kind == kComponentKind ? component->cmp.first : nullptr;
}

// Both 90 and -90 degrees count, as either lays a straight lead along the profile.
bool IsNinety(double degrees) { return std::fabs(std::fabs(degrees) - 90.0) < kCoincidenceTolerance; }

// The largest lead length, overrun and proximity distance taken (mm), and
// the largest lead angle either way (degrees; the options before any
// process is loaded hold 10 radians, some 573 degrees). Larger values are
// typing slips, and from a million on the fields cannot show them.
constexpr double kLeadLengthLimit = 9999.0;
constexpr double kLeadAngleLimit = 9999.0;

// One row ties a text field to its range, its refusal message and the field that gets the focus.
struct FieldRange {
  OptionField field;
  std::string ComponentOptionTexts::*text;
  double low;
  double high;
  const char* refusal;
};

// The order of the rows matters when several fields are wrong: only the first one found is
// reported.
constexpr FieldRange kFieldRanges[] = {
    {OptionField::LeadInLength, &ComponentOptionTexts::leadInLength, 0.0, kLeadLengthLimit, kLeadInLengthRange},
    {OptionField::LeadInAngle, &ComponentOptionTexts::leadInAngle, -kLeadAngleLimit, kLeadAngleLimit,
     kLeadInAngleRange},
    {OptionField::LeadOutLength, &ComponentOptionTexts::leadOutLength, 0.0, kLeadLengthLimit, kLeadOutLengthRange},
    {OptionField::LeadOutAngle, &ComponentOptionTexts::leadOutAngle, -kLeadAngleLimit, kLeadAngleLimit,
     kLeadOutAngleRange},
    {OptionField::Overrun, &ComponentOptionTexts::overrun, -kLeadLengthLimit, kLeadLengthLimit, kOverrunRange},
    {OptionField::ProximityDistance, &ComponentOptionTexts::proximityDistance, 0.0, kLeadLengthLimit,
     kProximityDistanceRange},
};

// The first field whose value lies outside its range, or null.
const FieldRange* FirstOutOfRange(const ComponentOptionTexts& texts) {
  for (const FieldRange& range : kFieldRanges) {
    const double value = ReadField(texts.*range.text);
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is refused
    // too.
    if (!(value >= range.low && value <= range.high)) return &range;
  }
  return nullptr;
}

}  // namespace

LeadSettings InitialLeadSettings() {
  LeadSettings s;
  ProcessParameters& p = s.process;
  p = ProcessParameters{};
  p.leadInType = kLeadInLine;
  p.leadOutType = kLeadOutNone;
  p.rapidRate = 0.0;
  p.lineMarkRate = 0.0;
  p.pierceTime = 0.0;
  p.feedRate = 10.0;
  p.leadInLength = 0.0;
  p.leadInAngle = 10.0;  // radians, as the options start
  p.leadOutLength = 0.0;
  p.leadOutAngle = 10.0;
  p.leadOutPercent = 0.0;
  p.leadOutOverrun = 0.0;
  p.nozzleSize = 1.0;
  // The major direction is the negative of the lead-in side, so -1 here matches side 1;
  // LoadLeadSettings keeps the same rule.
  p.majorDirection = -1;
  p.minorDirection = 1;
  p.minorOpenKerf = 1;
  p.leadInExtension = 0;
  p.leadOutExtension = 0;
  p.addKerf = 0;
  p.lowPowerPierce = 0;
  p.lowPowerCut = 0;
  s.proximityCheck = 1;
  s.proximityDistance = 5.0;
  return s;
}

namespace {

// The wrapper lets the program's copy start from InitialLeadSettings rather than from the plain
// defaults of LeadSettings.
struct ProgramLeadSettings {
  LeadSettings settings = InitialLeadSettings();
};

}  // namespace

LeadSettings& GetLeadSettings() { return ProgramMember<ProgramLeadSettings>().settings; }

// Without an element the values come from the process of the component's plate type; otherwise
// from the lead records of a component or placed instance. The returns of 0 all come before the
// first write to settings, so a refused source leaves them as they were.
int LoadLeadSettings(LeadSettings& settings, const Element* element, const Element* component) {
  ProcessParameters& p = settings.process;
  if (element == nullptr) {
    if (component == nullptr || component->kind != kComponentKind) return 0;
    std::string process = GetMaterialProcess(component->drive, component->directory, component->cmp.plateType);
    std::string thickness =
        GetMaterialThickness(component->drive, component->directory, component->cmp.plateType, 20);
    if (process.empty()) return 0;
    ReadProcessRecord(process, StrToDoubleC(thickness), p);
    return 1;
  }
  const Element* definition = element;
  LeadInRecord in{};
  LeadOutRecord out{};
  if (element->kind == kComponentKind) {
    const Element* first = FirstElementOf(element);
    if (first == nullptr) return 0;
    in = first->cmpElem.leadIn;
    out = first->cmpElem.leadOut;
  } else if (element->kind == kNestElemKind) {
    definition = element->nestElem.definition;
    const Element* first = FirstElementOf(definition);
    // Lead-in and lead-out are chosen separately. An instance with its own lead-in but no lead-out
    // of its own still takes the lead-out of the first element in its definition.
    if (element->nestElem.leadFlag != 0) {
      in = element->nestElem.leadIn;
    } else if (first != nullptr) {
      in = first->cmpElem.leadIn;
    } else {
      return 0;
    }
    std::uint8_t ownOut = element->nestElem.leadOut.type;
    if (ownOut != 0 && ownOut != kLeadOutNone) {
      out = element->nestElem.leadOut;
    } else if (first != nullptr) {
      out = first->cmpElem.leadOut;
    }
  } else {
    return 0;
  }
  const Element* first = FirstElementOf(definition);
  const Element* second = first != nullptr ? first->next : nullptr;
  // The second element supplies the minor values. A closed profile sets the minor direction and an
  // open one the minor open kerf, unless it is a piece of an open major profile, which says
  // nothing about minor ones. Without such an element both keep their former values.
  if (second != nullptr && second->cmpElem.target != nullptr && second->cmpElem.target->kind == kProfileKind) {
    const Element* profile = second->cmpElem.target;
    bool open = (profile->profile.flags & kProfileOpen) != 0;
    if (open && second->cmpElem.role != kRoleOpenMajorPiece) {
      p.minorOpenKerf = second->cmpElem.leadIn.side;
    } else if (!open) {
      p.minorDirection = second->cmpElem.leadIn.side;
    }
  }
  LoadProcessFromLeadRecords(p, in, out);
  // Set after the records are loaded, so that this value is the one that stays. Side 1 gives -1;
  // the minor values above are taken without a change of sign.
  p.majorDirection = static_cast<std::int8_t>(-in.side);
  return 1;
}

// The %g format keeps six significant digits, so a length of 1234.567 shows as 1234.57, and
// storing the unchanged text puts the rounded value into the settings.
ComponentOptionTexts ShowComponentOptions(const LeadSettings& settings) {
  const ProcessParameters& p = settings.process;
  ComponentOptionTexts t;
  t.leadInLength = FormatC("%g", p.leadInLength);
  t.leadInAngle = FormatC("%g", RadiansToDegrees(p.leadInAngle));
  t.leadOutLength = FormatC("%g", p.leadOutLength);
  t.leadOutAngle = FormatC("%g", RadiansToDegrees(p.leadOutAngle));
  t.overrun = FormatC("%g", p.leadOutOverrun);
  t.proximityDistance = FormatC("%g", settings.proximityDistance);
  return t;
}

// Returns 1 after storing and 0 when a range check or a question stops it, with focus naming the
// field to correct, or None when there is none.
int StoreComponentOptions(LeadSettings& settings, const ComponentOptionTexts& texts, bool leadInExtension,
                          bool leadOutExtension, MessageSink* asker, const std::string& caption,
                          OptionField* focus) {
  ProcessParameters& p = settings.process;
  if (focus != nullptr) *focus = OptionField::None;
  // With no asker the questions count as answered with yes, but the range check below still
  // refuses bad values, only without a message.
  auto confirmed = [&](const char* question) {
    return asker == nullptr ||
           asker->ShowMessageBox(question, caption, kConfirm90Style) == kConfirm90Yes;
  };
  if (const FieldRange* refused = FirstOutOfRange(texts)) {
    if (asker != nullptr) asker->ShowMessageBox(refused->refusal, caption, kRangeRefusalStyle);
    if (focus != nullptr) *focus = refused->field;
    return 0;
  }
  double inDegrees = ReadField(texts.leadInAngle);
  // At 90 degrees a straight lead that is not an extension runs along the profile instead of away
  // from it, hence the question. The call stands last in the condition so that the box appears
  // only for a straight lead-in at that angle.
  if (IsNinety(inDegrees) && p.leadInType == kLeadInLine && !confirmed(kConfirmLeadIn90)) {
    if (focus != nullptr) *focus = OptionField::LeadInAngle;
    return 0;
  }
  p.leadInAngle = DegreesToRadians(inDegrees);
  double outDegrees = ReadField(texts.leadOutAngle);
  if (IsNinety(outDegrees) && p.leadOutType == kLeadOutLine && !confirmed(kConfirmLeadOut90)) {
    if (focus != nullptr) *focus = OptionField::LeadOutAngle;
    return 0;
  }
  p.leadOutAngle = DegreesToRadians(outDegrees);
  p.leadInLength = ReadField(texts.leadInLength);
  p.leadOutLength = ReadField(texts.leadOutLength);
  p.leadOutOverrun = ReadField(texts.overrun);
  p.leadInExtension = leadInExtension ? 1 : 0;
  p.leadOutExtension = leadOutExtension ? 1 : 0;
  return 1;
}

int SaveComponentOptions(LeadSettings& settings, const ComponentOptionTexts& texts, bool leadInExtension,
                         bool leadOutExtension, MessageSink* asker, const std::string& caption,
                         OptionField* focus, std::string_view process, std::string_view thicknessText,
                         std::string* error) {
  if (StoreComponentOptions(settings, texts, leadInExtension, leadOutExtension, asker, caption, focus) == 0) {
    return 0;
  }
  // The settings are already changed at this point, so a failed write affects only the table and
  // the result.
  return WriteProcessValues(process, StrToDoubleC(thicknessText), settings.process, error);
}

// Only the process part is handed over for reading; the proximity settings are not part of it.
int LoadComponentOptions(LeadSettings& settings, std::string_view process, std::string_view thicknessText) {
  return ReadProcessRecord(process, StrToDoubleC(thicknessText), settings.process);
}

}  // namespace korv
