// A library that looks like the plug-in but lacks its execute entry point:
// the tool must refuse it and say which entry point is missing.
#include "plugin/uPluginAbi.h"

extern "C" {

const char16_t* GRELT_STDCALL PluginNameVQ7() { return u"Stub"; }

std::uint32_t GRELT_STDCALL PluginRgstVQ7(const char16_t**, const char16_t**, const char16_t**,
                                          const char16_t**, std::uint32_t*, double*) {
  return 0;
}

}  // extern "C"
