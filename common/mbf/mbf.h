#pragma once
// Microsoft Binary Format reals, the layout of older BASIC files that the
// component, nest and group files keep. The conversions move bits only: no
// arithmetic, so a value read and written back is the same bit pattern.
//
// Every conversion reads all source bytes before it writes the destination,
// so source and destination may be the same address. A value the target
// form cannot hold leaves the destination as it was.
#include <cstddef>

namespace korv {

void IeeeToMbfSingle(const void* source, void* destination);
void MbfToIeeeSingle(const void* source, void* destination);
void IeeeToMbfDouble(const void* source, void* destination);
// Every MBF double converts; its three lowest mantissa bits are dropped.
void MbfToIeeeDouble(const void* source, void* destination);

// In place over `count` values: type 'f' singles, 'd' doubles; any other
// letter does nothing. A value that cannot be converted stays as it was.
void ConvertArrayToMbf(void* array, char type, size_t count);
void ConvertArrayFromMbf(void* array, char type, size_t count);

}  // namespace korv
