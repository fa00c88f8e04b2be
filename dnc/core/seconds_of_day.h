#pragma once
// The time of day the port timers count: seconds since midnight on the
// process's clock (platform/clock), in the single precision the port
// records keep.
namespace korv {

float SecondsOfDay();

}  // namespace korv
