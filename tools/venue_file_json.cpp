#include "tools/venue_file_json.h"

#include <array>
#include <string>

#include "common/fixture_library_file.h"
#include "console/core/fixtures/channel_groups.h"
#include "console/core/fixtures/venue_file.h"
#include "tools/fixture_file_json.h"

namespace tavir {
namespace {

using nlohmann::json;

Result<long long> IntegerFrom(const json& object, const std::string& key, long long low, long long high) {
  auto it = object.find(key);
  if (it == object.end()) return Error{key + " is missing"};
  if (!it->is_number_integer()) return Error{key + " must be an integer"};
  const auto value = it->get<long long>();
  if (value < low || value > high) {
    return Error{key + " must be from " + std::to_string(low) + " to " + std::to_string(high)};
  }
  return value;
}

Status ExpectIfGiven(const json& object, const char* key, const json& expected) {
  auto it = object.find(key);
  if (it != object.end() && *it != expected) {
    return Error{std::string(key) + " must be " + expected.dump() + " (the only value written)"};
  }
  return Status::Ok();
}

Result<PatchedFixture> RecordFromJson(const json& in, std::size_t index) {
  const std::string where = "fixtures[" + std::to_string(index) + "].";
  if (!in.is_object()) return Error{where + " must be an object"};
  PatchedFixture f = FreePatchSlot();
  f.used = 1;
  if (Status used = ExpectIfGiven(in, "used", 1); !used) return Error{where + used.message()};
  auto number = IntegerFrom(in, "number", 1, static_cast<long long>(kPatchSlots));
  if (!number) return Error{where + number.error().message};
  auto universe = IntegerFrom(in, "universe", 0, 1);
  if (!universe) return Error{where + universe.error().message};
  auto start = IntegerFrom(in, "startAddress", 0, 65535);
  if (!start) return Error{where + start.error().message};
  auto name = in.find("libraryName");
  if (name == in.end() || !name->is_string()) return Error{where + "libraryName must be a text"};
  auto fixture = in.find("fixture");
  if (fixture == in.end()) return Error{where + "fixture is missing"};
  Result<FixtureType> type = FixtureFromJson(*fixture);
  if (!type) return Error{where + "fixture: " + type.error().message};
  f.number = static_cast<std::int32_t>(number.value());
  f.universe = static_cast<std::uint8_t>(universe.value());
  f.startAddress = static_cast<std::uint16_t>(start.value());
  f.libraryName = name->get<std::string>();
  f.fixture = std::move(type).value();
  return f;
}

}  // namespace

Result<json> VenueToJson(std::span<const std::uint8_t> file) {
  Result<VenueContents> venue = DecodeVenue(file);
  if (!venue) return venue.error();
  json fixtures = json::array();
  for (const PatchedFixture& f : venue.value().fixtures) {
    json fixture = FixtureToJson(f.fixture);
    // The library file's own magic and version are not part of a venue record.
    fixture.erase("magic");
    fixture.erase("version");
    fixtures.push_back(json{{"used", f.used},
                            {"number", f.number},
                            {"libraryName", f.libraryName},
                            {"universe", f.universe},
                            {"startAddress", f.startAddress},
                            {"fixture", fixture}});
  }
  return json{{"magic", kVenueMagic},
              {"version", kVenueVersion},
              {"patchedCount", fixtures.size()},
              {"fixtures", fixtures}};
}

Result<std::vector<std::uint8_t>> VenueFromJson(const json& in) {
  if (!in.is_object()) return Error{"the JSON must be an object"};
  if (Status magic = ExpectIfGiven(in, "magic", kVenueMagic); !magic) return Error{magic.message()};
  if (Status version = ExpectIfGiven(in, "version", kVenueVersion); !version) return Error{version.message()};
  auto fixtures = in.find("fixtures");
  if (fixtures == in.end() || !fixtures->is_array()) return Error{"fixtures must be an array"};
  if (Status count = ExpectIfGiven(in, "patchedCount", fixtures->size()); !count) return Error{count.message()};
  std::vector<PatchedFixture> records;
  for (std::size_t i = 0; i < fixtures->size(); ++i) {
    Result<PatchedFixture> record = RecordFromJson((*fixtures)[i], i);
    if (!record) return record.error();
    records.push_back(std::move(record).value());
  }
  return EncodeVenue(records);
}

FileReport CheckVenue(std::span<const std::uint8_t> file) {
  FileReport report;
  Result<VenueContents> venue = DecodeVenue(file);
  if (!venue) {
    report.errors.push_back(venue.error().message);
    return report;
  }
  std::array<bool, kPatchSlots> seen{};
  // Which record last claimed each channel of each universe, to spot overlaps.
  std::array<std::array<int, kChannelsPerUniverse>, kSceneUniverses> owner{};
  for (const PatchedFixture& f : venue.value().fixtures) {
    const std::string name = "fixture " + std::to_string(f.number);
    auto& once = seen[static_cast<std::size_t>(f.number - 1)];
    if (once) report.warnings.push_back(name + " is given more than once; the last record wins");
    once = true;
    const int last = f.startAddress + f.fixture.channelCount - 1;
    if (f.startAddress == 0 || last > static_cast<int>(kChannelsPerUniverse)) {
      report.warnings.push_back(name + " occupies channels " + std::to_string(f.startAddress) + " to " +
                                std::to_string(last) + ", outside 1 to 512");
    }
    for (int c = std::max<int>(f.startAddress, 1); c <= std::min<int>(last, 512); ++c) {
      int& by = owner[f.universe][static_cast<std::size_t>(c - 1)];
      if (by != 0 && by != f.number) {
        report.warnings.push_back(name + " overlaps fixture " + std::to_string(by) + " at channel " +
                                  std::to_string(c) + " of universe " + std::to_string(f.universe + 1));
        break;
      }
      by = f.number;
    }
  }
  return report;
}

Result<json> GroupToJson(std::span<const std::uint8_t> file) {
  const std::optional<GroupFile> group = DecodeGroupFile(file);
  if (!group) return Error{"the file is empty"};
  json ticks = json::array();
  for (std::size_t c = 0; c < group->channelsPresent; ++c) ticks.push_back(group->groupSelection[c]);
  return json{{"groupLevel", group->groupLevel}, {"groupSelection", ticks}};
}

Result<std::vector<std::uint8_t>> GroupFromJson(const json& in) {
  if (!in.is_object()) return Error{"the JSON must be an object"};
  auto level = IntegerFrom(in, "groupLevel", 0, 255);
  if (!level) return level.error();
  auto ticks = in.find("groupSelection");
  if (ticks == in.end() || !ticks->is_array() || ticks->size() != kChannelsPerUniverse) {
    return Error{"groupSelection must be an array of 512 ticks"};
  }
  std::array<std::uint8_t, kChannelsPerUniverse> selection{};
  for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) {
    const json& tick = (*ticks)[c];
    if (!tick.is_number_integer() || (tick.get<long long>() != 0 && tick.get<long long>() != 1)) {
      return Error{"groupSelection[" + std::to_string(c) + "] must be 0 or 1"};
    }
    selection[c] = static_cast<std::uint8_t>(tick.get<long long>());
  }
  return EncodeGroupFile(static_cast<std::uint8_t>(level.value()), selection);
}

FileReport CheckGroup(std::span<const std::uint8_t> file) {
  FileReport report;
  const std::optional<GroupFile> group = DecodeGroupFile(file);
  if (!group) {
    report.errors.push_back("the file is empty");
    return report;
  }
  if (file.size() != kGroupFileBytes) {
    report.warnings.push_back(std::to_string(file.size()) + " bytes instead of 513: " +
                              (file.size() < kGroupFileBytes ? "the channels after the end keep their ticks"
                                                             : "the bytes after 513 are ignored"));
  }
  for (std::size_t c = 0; c < group->channelsPresent; ++c) {
    if (group->groupSelection[c] > 1) {
      report.warnings.push_back("channel " + std::to_string(c + 1) + " has tick " +
                                std::to_string(group->groupSelection[c]) + ", read as ticked");
      break;
    }
  }
  return report;
}

}  // namespace tavir
