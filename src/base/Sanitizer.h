#pragma once
// VARN_ASAN is 1 in builds under AddressSanitizer. Object pools then leave their blocks to its heap: a pool hands a
// freed block to the next object of its size at once, where the heap's quarantine keeps it unusable and reports
// any later use with the place it was freed.
#if defined(__SANITIZE_ADDRESS__)
#define VARN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARN_ASAN 1
#endif
#endif
#ifndef VARN_ASAN
#define VARN_ASAN 0
#endif
