// How the three entry points meet the host: C linkage, exported by name, and
// on 32-bit x86 the standard-call convention (the callee removes its
// arguments).
#pragma once

#include <cstdint>

#include "grid/uHostRecords.h"

#if defined(__i386__)
#define GRELT_STDCALL __attribute__((stdcall))
#else
#define GRELT_STDCALL
#endif

#define GRELT_EXPORT __attribute__((visibility("default")))

extern "C" {
// Address of the display name "Grelt ,10", the same on every call.
GRELT_EXPORT const char16_t* GRELT_STDCALL PluginNameVQ7();

// Fills the six slots in order: type tag, short code, key, group name, a
// 32-bit zero and the date stamp. Always returns 0.
GRELT_EXPORT std::uint32_t GRELT_STDCALL PluginRgstVQ7(
    const char16_t** TypeTag, const char16_t** ShortCode, const char16_t** Key,
    const char16_t** GroupName, std::uint32_t* Zero, double* DateStamp);

// Reads the settings file named in Context and gives Grid its relief.
GRELT_EXPORT void GRELT_STDCALL PluginExecVQ7(const TExecContext* Context,
                                              TSurfaceGrid* Grid);
}

// Function pointer types a host uses after looking the entry points up.
using PluginNameFn = const char16_t*(GRELT_STDCALL*)();
using PluginRgstFn = std::uint32_t(GRELT_STDCALL*)(const char16_t**, const char16_t**,
                                                   const char16_t**, const char16_t**,
                                                   std::uint32_t*, double*);
using PluginExecFn = void(GRELT_STDCALL*)(const TExecContext*, TSurfaceGrid*);
