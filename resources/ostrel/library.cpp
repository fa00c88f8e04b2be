// The second resource library exports nothing but its resource table.
#include "resources/ostrel/ostrel_tables.h"

extern "C" __attribute__((visibility("default"))) const korv::ResourceTable* KorvResourceTable() {
  return &korv::ostrel::Table();
}
