#include "console/core/show/show_data.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace tavir {
namespace {

TEST(ShowData, AShowListSlotStartsEmptyAndStaysTheSameListOnceMade) {
  auto show = std::make_unique<ShowData>();
  SceneList& slot = show->showListSlot(7);
  EXPECT_EQ(slot.stepCount, 0);
  EXPECT_EQ(slot.steps[0].levels[0][0], 0);
  EXPECT_EQ(slot.steps[kSceneListCapacity - 1].levels[1][511], 0);
  slot.stepCount = 3;
  slot.steps[2].levels[1][100] = 77;
  EXPECT_EQ(&show->showListSlot(7), &slot);
  EXPECT_EQ(show->showListSlot(7).steps[2].levels[1][100], 77);
  EXPECT_NE(&show->showListSlot(8), &slot);
  EXPECT_EQ(show->showListSlot(8).stepCount, 0);
  EXPECT_EQ(show->playingList.load(), &show->editedList()) << "a new show plays its edited list";
  EXPECT_THROW(show->showListSlot(kShowListSlots), std::out_of_range);
}

TEST(ShowData, ThreadsAskingForTheSameNewSlotGetOneList) {
  auto show = std::make_unique<ShowData>();
  std::array<SceneList*, 4> seen{};
  std::array<std::thread, 4> threads;
  for (std::size_t i = 0; i < threads.size(); ++i) {
    threads[i] = std::thread([&, i] { seen[i] = &show->showListSlot(5); });
  }
  for (auto& t : threads) t.join();
  for (SceneList* list : seen) EXPECT_EQ(list, seen[0]);
}

}  // namespace
}  // namespace tavir
