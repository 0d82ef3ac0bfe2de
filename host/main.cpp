// Minimal loader until the stand-in host lands: prints the registration values.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "plugin/uPluginAbi.h"

static std::string Narrow(const char16_t* Text) {
  std::string Out;
  for (; *Text; ++Text) Out += static_cast<char>(*Text);
  return Out;
}

int main() {
  void* Library = dlopen("./" GRELT_DEFAULT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  if (!Library) {
    std::fprintf(stderr, "grelt: %s\n", dlerror());
    return 1;
  }
  auto Name = reinterpret_cast<PluginNameFn>(dlsym(Library, "PluginNameVQ7"));
  auto Rgst = reinterpret_cast<PluginRgstFn>(dlsym(Library, "PluginRgstVQ7"));
  const char16_t *Tag, *Code, *Key, *Group;
  std::uint32_t Zero;
  double Date;
  Rgst(&Tag, &Code, &Key, &Group, &Zero, &Date);
  std::printf("%s %s %s %s %s %u %.10f\n", Narrow(Name()).c_str(), Narrow(Tag).c_str(),
              Narrow(Code).c_str(), Narrow(Key).c_str(), Narrow(Group).c_str(), Zero, Date);
  dlclose(Library);
  return 0;
}
