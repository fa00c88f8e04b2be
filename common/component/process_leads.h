// The lead records a new lead starts from, taken from the process values,
// and the process values read back from a lead's records. Every place that
// leads a profile from the current options (a component's profiles, a placed
// instance's own leads, a group's cutting path) goes through here, so the
// packing of the type word and the zero angle of arc leads are one rule.
#pragma once

#include "common/model/element.h"
#include "common/tables/material_tables.h"

namespace korv {

struct LeadRecords {
  LeadInRecord in;
  LeadOutRecord out;
};

// Type words, lengths, angles, lead-out extension and overrun from
// `process`; the points and the lead-in side are left 0 for the caller,
// which knows where and on which side the lead goes. An arc lead-in or
// lead-out has angle 0, a lead-out of type None length and angle 0.
LeadRecords LeadRecordsFromProcess(const ProcessParameters& process);

// The inverse for the values the records carry: lead-in type (low byte),
// its extension and low-power flags, lengths, angles, lead-out type,
// extension and overrun. The directions stay as they are.
void LoadProcessFromLeadRecords(ProcessParameters& process, const LeadInRecord& in, const LeadOutRecord& out);

}  // namespace korv
