#pragma once
// Whether this program was built with AddressSanitizer. Such a program
// reserves terabytes of address space for the sanitizer's shadow before
// main, so it cannot run under a limit on its address space (RLIMIT_AS,
// prlimit --as), and its timings say little about a build as it ships.
namespace korv::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Why a test that sets a limit on the address space skips in that build.
inline constexpr const char* kNoAddressSpaceLimitHere =
    "AddressSanitizer reserves terabytes of address space: no limit on it can be set here";

}  // namespace korv::testing
