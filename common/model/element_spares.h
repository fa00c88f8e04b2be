// The element store keeps the memory of emptied blocks for the process's
// next records (see element_store.cpp): a document read on a scratch design
// and then on the program's own needs the same room twice. That memory is
// the process's, so a memory limit set after it was kept does not count it;
// a test that sets a limit to see a document run short gives it back first,
// so that it meets the limit as a fresh process would.
#pragma once

namespace korv {

// Hands the kept memory of emptied blocks back to the heap.
void GiveSpareElementBlocksBack();

}  // namespace korv
