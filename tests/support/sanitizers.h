// Whether this test binary is built under AddressSanitizer (g++ defines __SANITIZE_ADDRESS__,
// clang answers __has_feature): tests that limit the address space skip where it reserves terabytes.
#pragma once

namespace tw::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Why such a test skips under it.
inline constexpr const char* kAddressSpaceLimitSkip =
    "AddressSanitizer reserves terabytes of address space: RLIMIT_AS cannot apply";

}  // namespace tw::test
