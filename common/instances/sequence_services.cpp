/*
 * Keeps one pointer to the cutting-sequence services in program state, so each Sequence() call
 * reads whatever was installed last. Nothing here deletes the services; the replaced pointer is
 * returned so a caller can reinstall it.
 */
#include "common/instances/sequence_services.h"

#include <stdexcept>

#include "common/program/program_state.h"

namespace korv {

namespace {

struct InstalledSequenceServices {
  SequenceServices* services = nullptr;
};

SequenceServices*& Installed() { return ProgramMember<InstalledSequenceServices>().services; }

}  // namespace

SequenceServices& Sequence() {
  if (Installed() == nullptr) throw std::logic_error("no cutting-sequence services are installed");
  return *Installed();
}

SequenceServices* SetSequenceServices(SequenceServices* services) {
  SequenceServices* previous = Installed();
  Installed() = services;
  return previous;
}

}  // namespace korv
