// A caller of the plug-in that keeps one settings folder for all its calls
// (ApplyToPrepared's KeptFolder: the view's benchmark of the plug-in's own
// call, as grelt view did before it called the C library) writes the file
// again for each: every call still reads its own settings, a folder that
// vanished between calls (a cleaner of old temporary files) is made again,
// and the folder goes when the caller lets it go.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "loaded_plugin.h"

namespace view {
namespace {

struct KeptSettingsFolder : LoadedPlugin {
  static TCallRequest Asked(int Height, bool Seamless) { return CallFor("torus", 17, 9, Height, 11, Seamless); }

  static bool Exists(const std::string& Path) {
    struct stat Status;
    return stat(Path.c_str(), &Status) == 0;
  }

  static bool SamePoints(const TSurfaceGrid& A, const TSurfaceGrid& B) {
    for (int U = 0; U < A.NumU; ++U)
      for (int V = 0; V < A.NumV; ++V)
        if (std::memcmp(&A.Points[U][V], &B.Points[U][V], sizeof(TDbl3D)) != 0) return false;
    return true;
  }
};

TEST_F(KeptSettingsFolder, EachCallReadsItsOwnSettingsFromTheOneFolder) {
  const TPreparedGrid Prepared = PrepareCallGrid(Asked(24, false).Grid);
  std::optional<TSettingsFolder> Kept;
  std::string First;
  // Longer text, then shorter: what the last write left must not show.
  const struct {
    int Height;
    bool Seamless;
    void (*Between)(const TSettingsFolder&);
  } Calls[] = {
      {128, true, nullptr},
      {3, false, nullptr},
      {60, true, [](const TSettingsFolder& F) { unlink(F.Path.c_str()); }},
      {0, false, [](const TSettingsFolder& F) {
         unlink(F.Path.c_str());
         rmdir(F.Folder.c_str());
       }},
      {24, false, nullptr},
  };
  for (const auto& Call : Calls) {
    const bool FolderGone = &Call == &Calls[3];
    SCOPED_TRACE(testing::Message() << "height " << Call.Height << (Call.Seamless ? ", seamless" : ""));
    if (Call.Between) Call.Between(*Kept);
    const TCallRequest Request = Asked(Call.Height, Call.Seamless);
    const TAppliedGrid Fresh = ApplyToPrepared(Request, Loaded->Plugin, Prepared);
    const TAppliedGrid Again = ApplyToPrepared(Request, Loaded->Plugin, Prepared, nullptr, &Kept);
    ASSERT_TRUE(Kept);
    EXPECT_TRUE(SamePoints(*Fresh.After, *Again.After));
    EXPECT_TRUE(Exists(Kept->Path));
    if (First.empty()) First = Kept->Folder;
    if (!FolderGone && &Call < &Calls[3]) {
      EXPECT_EQ(Kept->Folder, First);  // written again, not made anew
    }
  }
  const std::string Last = Kept->Folder;
  Kept.reset();
  EXPECT_FALSE(Exists(Last));
}

}  // namespace
}  // namespace view
