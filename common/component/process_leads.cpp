/*
 * Translates between the process values of the options and the lead records stored with a
 * component's profiles. Neither direction carries the cutting side or the lead points; callers set
 * those themselves.
 */
#include "common/component/process_leads.h"

#include "common/component/lead_records.h"
#include "common/model/lead_types.h"

namespace korv {

LeadRecords LeadRecordsFromProcess(const ProcessParameters& process) {
  LeadRecords r{};
  const int inType = process.leadInType & 0xFF;
  r.in.type = static_cast<std::uint16_t>(inType | (process.leadInExtension != 0 ? kLeadInExtensionBit : 0) |
                                         (process.lowPowerPierce != 0 ? kLeadInLowPowerPierceBit : 0) |
                                         (process.lowPowerCut != 0 ? kLeadInLowPowerCutBit : 0));
  r.in.length = process.leadInLength;
  // An arc lead-in has no angle, so the record gets 0 even if the process holds one.
  r.in.angle = IsArcLeadIn(inType) ? 0.0 : process.leadInAngle;

  const int outType = process.leadOutType & 0xFF;
  const bool none = outType == kLeadOutNone;
  r.out.type = static_cast<std::uint8_t>(outType);
  r.out.extension = static_cast<std::uint8_t>(process.leadOutExtension != 0 ? 1 : 0);
  // Without a lead-out, length and angle are cleared, but the overrun is kept, as it applies on
  // its own.
  r.out.length = none ? 0.0 : process.leadOutLength;
  r.out.angle = none || IsArcLeadOut(outType) ? 0.0 : process.leadOutAngle;
  r.out.overrun = process.leadOutOverrun;
  return r;
}

// Splits the packed type into shape and flags again. Values cleared when the record was made come
// back as 0, not as the process once had them.
void LoadProcessFromLeadRecords(ProcessParameters& process, const LeadInRecord& in, const LeadOutRecord& out) {
  process.leadInType = static_cast<std::uint16_t>(in.type & 0xFF);
  process.leadInExtension = (in.type & kLeadInExtensionBit) != 0 ? 1 : 0;
  process.lowPowerPierce = (in.type & kLeadInLowPowerPierceBit) != 0 ? 1 : 0;
  process.lowPowerCut = (in.type & kLeadInLowPowerCutBit) != 0 ? 1 : 0;
  process.leadInLength = in.length;
  process.leadInAngle = in.angle;
  process.leadOutType = out.type;
  process.leadOutExtension = out.extension;
  process.leadOutLength = out.length;
  process.leadOutAngle = out.angle;
  process.leadOutOverrun = out.overrun;
}

}  // namespace korv
