#pragma once

namespace lumeno::test
{
/*  Whether this build runs under AddressSanitizer or ThreadSanitizer, where code that walks
    large pictures or files byte by byte runs ten to fifty times slower. A test that goes over
    every such input keeps that in the optimised build and takes a set with one input of each
    kind here, so that it stays well inside ctest's limit on a loaded machine. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool sanitizedBuild = true;
 #else
inline constexpr bool sanitizedBuild = false;
 #endif
#else
inline constexpr bool sanitizedBuild = false;
#endif
} // namespace lumeno::test
