#include "common/fixture_type.h"

#include <string>

namespace tavir {
namespace {

constexpr std::array<std::string_view, kFixtureKindCount> kFixtureKindNames = {"摇头/扫描灯", "效果灯",
                                                                               "烟雾机", "硅箱"};

constexpr std::array<std::string_view, kChannelIconCount> kChannelIconNames = {
    "推杆",     "红色",      "绿色",      "蓝色", "白色", "颜色板1", "颜色板2", "图案板1", "图案板2",
    "彩色图案", "图案旋转1", "图案旋转2", "X轴",  "Y轴",  "X轴微调", "Y轴微调", "棱镜",    "棱镜旋转",
    "频闪",     "光圈",      "聚焦",      "色温", "调光", "速度",    "烟雾",    "混色"};

}  // namespace

std::string_view FixtureKindName(FixtureKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kFixtureKindNames.size() ? kFixtureKindNames[index] : std::string_view();
}

std::string_view ChannelIconName(ChannelIcon icon) {
  const auto index = static_cast<std::size_t>(icon);
  return index < kChannelIconNames.size() ? kChannelIconNames[index] : std::string_view();
}

FixtureType StartFixtureRecord() {
  constexpr std::uint8_t kFirstChannel = 1;
  FixtureType record;
  record.redChannel = record.greenChannel = record.blueChannel = kFirstChannel;
  record.xChannel = record.yChannel = record.xFineChannel = record.yFineChannel = kFirstChannel;
  record.channelIcons.fill(ChannelIcon::Fader);
  for (std::size_t i = 0; i < kFixtureMaxChannels; ++i)
    record.channelDescriptions[i] = "CH" + std::to_string(i + 1);
  return record;
}

}  // namespace tavir
