// The plug-in's face to the host: the three entry points, the registration
// values, the execute sequence, and what happens at load and unload.
#include <exception>
#include <string>

#include "displace/uExecute.h"
#include "displace/uFpuGuard.h"
#include "plugin/uGreltDate.h"
#include "plugin/uHostString.h"
#include "plugin/uPluginAbi.h"
#include "settings/uDecimalSeparator.h"
#include "settings/uSettings.h"

namespace {

// Constants in read-only data: the host may keep these addresses for as long
// as the library is loaded.
constexpr char16_t DisplayName[] = u"Grelt ,10";
constexpr char16_t TypeTag[] = u"PT7";
constexpr char16_t ShortCode[] = u"-GRLT";
constexpr char16_t RegistrationKey[] = u"G7rq2KxW9mTz4LbN8vC3hYp6DsF1jQe5";
constexpr char16_t GroupName[] = u"PG_Grelt";

static_assert(sizeof(DisplayName) / sizeof(char16_t) == 9 + 1);
static_assert(sizeof(TypeTag) / sizeof(char16_t) == 3 + 1);
static_assert(sizeof(ShortCode) / sizeof(char16_t) == 5 + 1);
static_assert(sizeof(RegistrationKey) / sizeof(char16_t) == 32 + 1);
static_assert(sizeof(GroupName) / sizeof(char16_t) == 8 + 1);

// All the plug-in keeps from one call to the next, besides the module-level
// settings (settings/uSettings.h) and noise parameters (noise/uPerlinNoise.h)
// that stay readable after a call: the user's decimal separator, taken at
// load, and what the first call found out about the machine (the road of
// each kernel, where working memory comes from). Each call hands these down
// as values. Nothing here is allocated: a call's working memory is taken and
// given back within the call, so unloading has nothing to release.
struct TPluginState {
  TDecimalSeparator Separator;
  TCallMachine Machine;
};
constinit TPluginState State;

__attribute__((constructor)) void GreltLoad() {
  // The user's number format is fixed once, here; whatever the locale
  // machinery does to the thread's floating-point settings is undone.
  FpuControlGuard Guard;
  State.Separator = UserDecimalSeparator();
}

}  // namespace

extern "C" {

const char16_t* GRELT_STDCALL PluginNameVQ7() { return DisplayName; }

std::uint32_t GRELT_STDCALL PluginRgstVQ7(const char16_t** TypeTagSlot,
                                          const char16_t** ShortCodeSlot,
                                          const char16_t** KeySlot,
                                          const char16_t** GroupNameSlot,
                                          std::uint32_t* ZeroSlot, double* DateSlot) {
  *TypeTagSlot = TypeTag;
  *ShortCodeSlot = ShortCode;
  *KeySlot = RegistrationKey;
  *GroupNameSlot = GroupName;
  *ZeroSlot = 0;
  *DateSlot = GreltDate();
  return 0;
}

void GRELT_STDCALL PluginExecVQ7(const TExecContext* Context, TSurfaceGrid* Grid) {
  // Nothing may unwind into the host and its floating-point settings must
  // come back as they were, on every way out.
  FpuControlGuard Guard;
  Guard.UseExtendedPrecisionRoundToNearest();
  try {
    const std::string Path = Utf16ToUtf8(Context != nullptr ? Context->SettingsPath : nullptr);
    RegLoad(Path, State.Separator.View());
    if (Grid != nullptr) Execute(*Grid, State.Machine);
  } catch (...) {
    // No error channel to the host: the call simply ends. Execute leaves its
    // buffers empty and the grid untouched when it fails.
  }
}

}  // extern "C"
