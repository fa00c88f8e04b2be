#pragma once
// The number of descriptors the process may hold open. A server that keeps
// one connection and one file per machine needs more than a desktop
// program, and the soft limit it starts with may be below that.
namespace korv {

struct DescriptorLimit {
  long soft = 0;  // in force now
  long hard = 0;  // the most the soft limit may be raised to
};

DescriptorLimit CurrentDescriptorLimit();
// Raises the soft limit to `needed`, at most to the hard limit; a limit
// already at or above `needed` is left as it is. Returns the limits in
// force afterwards.
DescriptorLimit RaiseDescriptorLimit(long needed);

}  // namespace korv
