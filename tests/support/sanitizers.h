// GRELT_UNDER_ASAN is defined when AddressSanitizer instruments the build: it
// reserves terabytes of address space, so address-space limits cannot be used.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GRELT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRELT_UNDER_ASAN 1
#endif
#endif
