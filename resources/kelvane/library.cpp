// The common resource library's exports: its resource table, the
// expression calculator and (where windows exist) the calculating edit
// control and window centring.
#include "resources/kelvane/calc/strcalc.h"
#include "resources/kelvane/tables/kelvane_tables.h"

#define KELVANE_EXPORT extern "C" __attribute__((visibility("default")))

KELVANE_EXPORT const korv::ResourceTable* KorvResourceTable() { return &korv::kelvane::Table(); }

// The calculator as the programs and the macro language call it. Callers
// that pass a null output simply do not get that value.
KELVANE_EXPORT void strcalc(const char* calstr, int dec, double* ans, int* xxx, int* erloc) {
  korv::CalcAnswer answer = korv::EvaluateExpression(calstr ? calstr : "", dec);
  if (ans) *ans = answer.value;
  if (xxx) *xxx = answer.error;
  if (erloc) *erloc = answer.position;
}
