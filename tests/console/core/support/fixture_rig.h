#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/fixture_library_file.h"
#include "console/core/fixtures/fixture_patch.h"
#include "console/core/show/show_data.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir::testing {

// A model whose channel k (1-based) is described as "<prefix>k" with icon code k.
inline FixtureType TestModel(int channels, const std::string& prefix, FixtureKind kind = FixtureKind::MovingHead) {
  FixtureType model;
  model.kind = kind;
  model.channelCount = static_cast<std::uint8_t>(channels);
  for (std::size_t k = 0; k < kFixtureMaxChannels; ++k) {
    model.channelDescriptions[k] = prefix + std::to_string(k + 1);
    model.channelIcons[k] = static_cast<ChannelIcon>((k + 1) % kChannelIconCount);
  }
  model.name = prefix;
  return model;
}

// A working folder with a fixture library, a patch over a show's channel metadata and a scripted operator.
struct FixtureRig {
  TempDir folder;
  ScriptedOperator port;
  std::unique_ptr<ShowData> show = std::make_unique<ShowData>();
  FixturePatch patch{show->channels, port, folder.path()};

  void AddModel(const std::string& title, const FixtureType& model) {
    std::filesystem::create_directories(LibraryFolder(folder.path()));
    ASSERT_TRUE(SaveFixtureLibrary(LibraryFilePath(folder.path(), title), model).ok());
  }
  // Adds `count` fixtures of `title` to `universe` (0-based) from `start`.
  int Add(const std::string& title, int count, int universe, int start) {
    patch.SetAddUniverse(universe + 1);
    patch.SetAddCount(count);
    patch.SetStartAddress(start);
    return patch.AddFixtures(title);
  }
  const std::string& Label(int universe, int channel) const {
    return show->channels.channelLabels[static_cast<std::size_t>(universe)][static_cast<std::size_t>(channel - 1)];
  }
};

}  // namespace tavir::testing
