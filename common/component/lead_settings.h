// The current component options (LeadSettings): the process values new
// leads take, loaded from the process table or from a component, and the
// logic of the component options dialog around them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/model/design_database.h"
#include "common/tables/material_tables.h"

namespace korv {

struct LeadSettings {
  ProcessParameters process;
  std::int32_t proximityCheck = 1;    // refuse lead-ins whose pierce point lies near the profile
  double proximityDistance = 5.0;     // mm
};

// The values before any process is loaded.
LeadSettings InitialLeadSettings();
// The program-wide current options.
LeadSettings& GetLeadSettings();

// Fills the options from the process of a component's material (element
// null), or from the lead records of a component or placed instance.
// Returns 0 when nothing could be loaded.
int LoadLeadSettings(LeadSettings& settings, const Element* element, const Element* component);

// The text fields of the component options dialog.
struct ComponentOptionTexts {
  std::string leadInLength;
  std::string leadInAngle;   // degrees
  std::string leadOutLength;
  std::string leadOutAngle;  // degrees
  std::string overrun;
  std::string proximityDistance;
};

inline constexpr char kConfirmLeadIn90[] = "Are you sure you wish to set the leadin angle to 90 degrees?";
inline constexpr char kConfirmLeadOut90[] = "Are you sure you wish to set the leadout angle to 90 degrees?";
// The questions are Yes/No boxes with the question icon; only Yes (6)
// goes on.
inline constexpr unsigned kConfirm90Style = 0x0024;
inline constexpr int kConfirm90Yes = 6;

// Field identifiers StoreComponentOptions names when it refuses.
enum class OptionField { None, LeadInAngle, LeadOutAngle, LeadInLength, LeadOutLength, Overrun, ProximityDistance };

// A value outside its range is refused with one of these (OK button,
// exclamation icon), never stored cut or as 0.
inline constexpr char kLeadInLengthRange[] = "Lead-in Length must be between 0 and 9999";
inline constexpr char kLeadOutLengthRange[] = "Lead-out Length must be between 0 and 9999";
inline constexpr char kOverrunRange[] = "Overrun must be between +/- 9999";
inline constexpr char kLeadInAngleRange[] = "Lead-in Angle must be between +/- 9999 degrees";
inline constexpr char kLeadOutAngleRange[] = "Lead-out Angle must be between +/- 9999 degrees";
inline constexpr char kProximityDistanceRange[] = "Proximity distance must be between 0 and 9999";
inline constexpr unsigned kRangeRefusalStyle = 0x0030;

// The fields as the dialog shows them ("%g"; angles in degrees).
ComponentOptionTexts ShowComponentOptions(const LeadSettings& settings);

// OK and Save of the dialog: stores the text fields (at most 80 characters
// each, read as C numbers) and the two extension checks. A value outside
// its range (lengths and the proximity distance 0 to 9999 mm, the overrun
// up to 9999 mm and the angles up to 9999 degrees either way) is
// refused through `asker`: nothing is stored, the field is named, 0. A line
// lead whose angle is 90 degrees (within 0.0005, either sign) is confirmed
// through `asker` first; No stores nothing more, names the field and
// returns 0.
int StoreComponentOptions(LeadSettings& settings, const ComponentOptionTexts& texts, bool leadInExtension,
                          bool leadOutExtension, MessageSink* asker, const std::string& caption,
                          OptionField* focus);

// "Save": the text fields are stored as for OK and, when that succeeds,
// the lead values are written for the shown process and the thickness read
// from its text ("<number>mm"). 0 when either step refuses or fails
// (`error` then says which key could not be written).
int SaveComponentOptions(LeadSettings& settings, const ComponentOptionTexts& texts, bool leadInExtension,
                         bool leadOutExtension, MessageSink* asker, const std::string& caption,
                         OptionField* focus, std::string_view process, std::string_view thicknessText,
                         std::string* error);
// "Load": the process values for the shown process and thickness. Returns
// what ReadProcessRecord returns (0 matched, 1 after its warning).
int LoadComponentOptions(LeadSettings& settings, std::string_view process, std::string_view thicknessText);

}  // namespace korv
