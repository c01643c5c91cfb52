#include "console/core/network/sacn_packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/core/network/sacn_test_packets.h"

namespace tavir::sacn {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr Cid kCid{
    {0x1F, 0x2E, 0x3D, 0x4C, 0x5B, 0x6A, 0x47, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01}};

std::array<std::uint8_t, kDmxChannels> Ramp() {
  std::array<std::uint8_t, kDmxChannels> levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return levels;
}

Bytes Slice(std::span<const std::uint8_t> packet, std::size_t from, std::size_t count) {
  return Bytes(packet.begin() + from, packet.begin() + from + count);
}

Bytes Name(const std::string& text) {
  Bytes name(kSourceNameSize, 0);
  std::copy(text.begin(), text.end(), name.begin());
  return name;
}

Bytes ValidData() {
  const SourceIdentity source{kCid, "Desk", 100, false};
  const DataPacket packet = BuildDataPacket(source, {7, 42, 0, false, false}, Ramp());
  return Bytes(packet.begin(), packet.end());
}

// The header of a data packet as the standard lays it out, from its own table of fields.
TEST(SacnDataPacket, GoldenPacketByteByByte) {
  const SourceIdentity source{kCid, "Golden", 150, true};
  const DataPacket packet = BuildDataPacket(source, {0x0102, 0x2A, 0x0304, true, true}, Ramp());
  ASSERT_EQ(packet.size(), 638u);
  struct Field {
    const char* name;
    std::size_t offset;
    Bytes bytes;
  };
  const Field fields[] = {
      {"preamble size", 0, {0x00, 0x10}},
      {"postamble size", 2, {0x00, 0x00}},
      {"ACN packet identifier", 4, {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0}},
      {"root flags and length (622)", 16, {0x72, 0x6E}},
      {"root vector", 18, {0x00, 0x00, 0x00, 0x04}},
      {"CID", 22, Bytes(kCid.bytes.begin(), kCid.bytes.end())},
      {"framing flags and length (600)", 38, {0x72, 0x58}},
      {"framing vector", 40, {0x00, 0x00, 0x00, 0x02}},
      {"source name", 44, Name("Golden")},
      {"priority", 108, {150}},
      {"sync address", 109, {0x03, 0x04}},
      {"sequence", 111, {0x2A}},
      {"options: preview, terminated, force sync", 112, {0xE0}},
      {"universe", 113, {0x01, 0x02}},
      {"DMP flags and length (523)", 115, {0x72, 0x0B}},
      {"DMP vector", 117, {0x02}},
      {"address and data type", 118, {0xA1}},
      {"first property address", 119, {0x00, 0x00}},
      {"address increment", 121, {0x00, 0x01}},
      {"property value count", 123, {0x02, 0x01}},
      {"start code", 125, {0x00}},
  };
  std::size_t covered = 0;
  for (const Field& f : fields) {
    EXPECT_EQ(Slice(packet, f.offset, f.bytes.size()), f.bytes) << f.name;
    EXPECT_EQ(f.offset, covered) << f.name << " leaves a gap";
    covered = f.offset + f.bytes.size();
  }
  const auto levels = Ramp();
  EXPECT_EQ(Slice(packet, 126, 512), Bytes(levels.begin(), levels.end()));
}

TEST(SacnDataPacket, ParsesBackEveryField) {
  const SourceIdentity source{kCid, "Front of house", 180, true};
  const DataPacket packet = BuildDataPacket(source, {63999, 255, 9, true, false}, Ramp());
  const ParsedPacket parsed = ParsePacket(packet);
  const auto* data = std::get_if<DataView>(&parsed);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->cid, kCid);
  EXPECT_EQ(data->sourceName, "Front of house");
  EXPECT_EQ(data->priority, 180);
  EXPECT_EQ(data->syncAddress, 9);
  EXPECT_EQ(data->sequence, 255);
  EXPECT_TRUE(data->preview());
  EXPECT_TRUE(data->terminated());
  EXPECT_EQ(data->universe, 63999);
  EXPECT_EQ(data->startCode, 0);
  const auto levels = Ramp();
  EXPECT_TRUE(std::equal(levels.begin(), levels.end(), data->levels.begin(), data->levels.end()));
}

TEST(SacnDataPacket, SourceNameIsCutAtACharacterBoundary) {
  // 62 ASCII bytes and a three-byte character: the character does not fit in 63 and goes whole.
  const std::string name = std::string(62, 'a') + "\xE7\x81\xAF";
  EXPECT_EQ(CutSourceName(name), std::string(62, 'a'));
  EXPECT_EQ(CutSourceName(std::string(61, 'a') + "\xC3\xA9x"), std::string(61, 'a') + "\xC3\xA9");
  EXPECT_EQ(CutSourceName(std::string(80, 'b')), std::string(63, 'b'));
  const DataPacket packet = BuildDataPacket({kCid, name, 100, false}, {}, Ramp());
  EXPECT_EQ(Slice(packet, 44, 64), Name(std::string(62, 'a')));
}

TEST(SacnDataPacket, MulticastGroupOfAUniverse) {
  EXPECT_EQ(MulticastAddress(1), 0xEFFF0001u);                   // 239.255.0.1
  EXPECT_EQ(MulticastAddress(0x1234), 0xEFFF1234u);              // 239.255.18.52
  EXPECT_EQ(MulticastAddress(kDiscoveryUniverse), 0xEFFFFAD6u);  // 239.255.250.214
  EXPECT_EQ(kPort, 5568);
}

Bytes DataOfSize(std::size_t size) {
  return ResizedDataPacket(ValidData(), size);
}

TEST(SacnDataPacket, AShortUniverseCarriesOnlyItsSlots) {
  const ParsedPacket parsed = ParsePacket(DataOfSize(126 + 24));
  const auto* data = std::get_if<DataView>(&parsed);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->levels.size(), 24u);
  EXPECT_TRUE(std::holds_alternative<DataView>(ParsePacket(DataOfSize(126)))) << "a start code alone";
}

TEST(SacnDataPacket, MalformedPacketsAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    Bytes packet;
    PacketError error;
  };
  auto with = [](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes packet = ValidData();
    for (std::uint8_t b : bytes) packet.at(at++) = b;
    return packet;
  };
  Bytes longer = ValidData();
  longer.push_back(0);
  Bytes cutShort = ValidData();
  cutShort.resize(400);
  const Case cases[] = {
      {"empty", {}, PacketError::kTooShort},
      {"root layer only", Slice(ValidData(), 0, 38), PacketError::kTooShort},
      {"preamble size", with(1, {0x11}), PacketError::kNotAcn},
      {"postamble size", with(3, {0x01}), PacketError::kNotAcn},
      {"packet identifier", with(12, {'8'}), PacketError::kNotAcn},
      {"root flags", with(16, {0x62}), PacketError::kBadRootPdu},
      {"root length", with(17, {0x6D}), PacketError::kBadRootPdu},
      {"trailing byte", longer, PacketError::kBadRootPdu},
      {"truncated", cutShort, PacketError::kBadRootPdu},
      {"root vector", with(21, {0x03}), PacketError::kUnknownRootVector},
      {"framing flags", with(38, {0xF2}), PacketError::kBadFramingPdu},
      {"framing length", with(39, {0x57}), PacketError::kBadFramingPdu},
      {"framing vector", with(43, {0x03}), PacketError::kUnknownFramingVector},
      {"priority 201", with(108, {201}), PacketError::kBadPriority},
      {"universe 0", with(113, {0, 0}), PacketError::kBadUniverse},
      {"universe 64000", with(113, {0xFA, 0x00}), PacketError::kBadUniverse},
      {"discovery universe", with(113, {0xFA, 0xD6}), PacketError::kBadUniverse},
      {"DMP flags", with(115, {0x52}), PacketError::kBadDmpPdu},
      {"DMP length", with(116, {0x0C}), PacketError::kBadDmpPdu},
      {"DMP vector", with(117, {0x01}), PacketError::kBadDmpHeader},
      {"address type", with(118, {0xA2}), PacketError::kBadDmpHeader},
      {"first address", with(120, {0x01}), PacketError::kBadDmpHeader},
      {"increment", with(122, {0x02}), PacketError::kBadDmpHeader},
      {"value count above the slots", with(123, {0x02, 0x02}), PacketError::kBadValueCount},
      {"value count below the slots", with(123, {0x02, 0x00}), PacketError::kBadValueCount},
      {"value count 0", with(123, {0x00, 0x00}), PacketError::kBadValueCount},
      {"no start code", DataOfSize(125), PacketError::kTooShort},
      {"514 values", DataOfSize(126 + 513), PacketError::kBadValueCount},
  };
  for (const Case& c : cases) {
    const ParsedPacket parsed = ParsePacket(c.packet);
    const auto* error = std::get_if<PacketError>(&parsed);
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(*error, c.error) << c.what << ": " << PacketErrorText(*error);
  }
}

TEST(SacnDiscoveryPacket, GoldenPageByteByByte) {
  const auto pages = BuildDiscoveryPackets({kCid, "Disc", 100, false}, {2, 1});
  ASSERT_EQ(pages.size(), 1u);
  const Bytes& packet = pages[0];
  ASSERT_EQ(packet.size(), 124u);
  Bytes expected = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-',  'E',
                    '1',  '.',  '1',  '7',  0,   0,   0,   0x70, 0x6C,  // root flags and length (108)
                    0x00, 0x00, 0x00, 0x08};                            // VECTOR_ROOT_E131_EXTENDED
  expected.insert(expected.end(), kCid.bytes.begin(), kCid.bytes.end());
  expected.insert(expected.end(), {0x70, 0x56, 0x00, 0x00, 0x00, 0x02});  // framing (86), discovery
  const Bytes name = Name("Disc");
  expected.insert(expected.end(), name.begin(), name.end());
  expected.insert(expected.end(), {0, 0, 0, 0,                // reserved
                                   0x70, 0x0C,                // discovery flags and length (12)
                                   0x00, 0x00, 0x00, 0x01,    // universe list
                                   0, 0,                      // page 0 of last page 0
                                   0x00, 0x01, 0x00, 0x02});  // universes, sorted
  EXPECT_EQ(packet, expected);
}

TEST(SacnDiscoveryPacket, PagesOf512SortedUniversesParseBack) {
  std::vector<std::uint16_t> universes;
  for (std::uint16_t u = 1100; u >= 1; --u) universes.push_back(u);
  universes.push_back(7);  // a repeat is listed once
  const auto pages = BuildDiscoveryPackets({kCid, "Disc", 100, false}, universes);
  ASSERT_EQ(pages.size(), 3u);
  const std::size_t counts[] = {512, 512, 76};
  std::uint16_t expected = 1;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const ParsedPacket parsed = ParsePacket(pages[p]);
    const auto* page = std::get_if<DiscoveryView>(&parsed);
    ASSERT_NE(page, nullptr) << p;
    EXPECT_EQ(page->cid, kCid);
    EXPECT_EQ(page->sourceName, "Disc");
    EXPECT_EQ(page->page, p);
    EXPECT_EQ(page->lastPage, 2);
    ASSERT_EQ(page->UniverseCount(), counts[p]);
    for (std::size_t i = 0; i < page->UniverseCount(); ++i) ASSERT_EQ(page->UniverseAt(i), expected++);
  }
}

TEST(SacnDiscoveryPacket, NoUniversesIsOneEmptyPage) {
  const auto pages = BuildDiscoveryPackets({kCid, "Idle", 100, false}, {});
  ASSERT_EQ(pages.size(), 1u);
  const ParsedPacket parsed = ParsePacket(pages[0]);
  const auto* page = std::get_if<DiscoveryView>(&parsed);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->UniverseCount(), 0u);
}

TEST(SacnDiscoveryPacket, MalformedPagesAreRefused) {
  const Bytes valid = BuildDiscoveryPackets({kCid, "Disc", 100, false}, {1, 2})[0];
  auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes packet = valid;
    for (std::uint8_t b : bytes) packet.at(at++) = b;
    return packet;
  };
  // An odd list with every length made to match it.
  Bytes odd = valid;
  odd.push_back(0);
  odd[17] = 0x6D;
  odd[39] = 0x57;
  odd[113] = 0x0D;
  // 513 universes, lengths matching.
  Bytes tooMany = valid;
  tooMany.resize(120 + 2 * 513);
  auto put = [&](std::size_t at, std::size_t value) {
    tooMany[at] = static_cast<std::uint8_t>(value >> 8);
    tooMany[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
  };
  put(16, 0x7000 | (tooMany.size() - 16));
  put(38, 0x7000 | (tooMany.size() - 38));
  put(112, 0x7000 | (tooMany.size() - 112));
  struct Case {
    const char* what;
    Bytes packet;
    PacketError error;
  };
  const Case cases[] = {
      {"framing vector", with(43, {0x05}), PacketError::kUnknownFramingVector},
      {"discovery flags", with(112, {0x60}), PacketError::kBadDiscoveryPdu},
      {"discovery length", with(113, {0x0E}), PacketError::kBadDiscoveryPdu},
      {"odd universe list", odd, PacketError::kBadDiscoveryPdu},
      {"discovery vector", with(117, {0x02}), PacketError::kUnknownDiscoveryVector},
      {"page after the last", with(118, {1, 0}), PacketError::kBadDiscoveryPage},
      {"513 universes", tooMany, PacketError::kBadDiscoveryPage},
  };
  for (const Case& c : cases) {
    const ParsedPacket parsed = ParsePacket(c.packet);
    const auto* error = std::get_if<PacketError>(&parsed);
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(*error, c.error) << c.what << ": " << PacketErrorText(*error);
  }
}

TEST(SacnSyncPacket, IsRecognisedAndChecked) {
  Bytes sync(kSyncPacketSize, 0);
  const Bytes root = Slice(ValidData(), 0, 16);
  std::copy(root.begin(), root.end(), sync.begin());
  const Bytes head = {0x70, 0x21, 0x00, 0x00, 0x00, 0x08};  // root flags and length (33), extended
  std::copy(head.begin(), head.end(), sync.begin() + 16);
  const Bytes framing = {0x70, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x05, 0x00, 0x09};  // sequence 5, address 9
  std::copy(framing.begin(), framing.end(), sync.begin() + 38);
  const ParsedPacket parsed = ParsePacket(sync);
  const auto* view = std::get_if<SyncView>(&parsed);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->sequence, 5);
  EXPECT_EQ(view->syncAddress, 9);
  sync.push_back(0);
  sync[17] = 0x22;
  sync[39] = 0x0C;
  EXPECT_EQ(std::get<PacketError>(ParsePacket(sync)), PacketError::kBadFramingPdu);
}

TEST(SacnCid, RandomCidsAreVersion4AndDiffer) {
  const Cid a = NewRandomCid();
  const Cid b = NewRandomCid();
  EXPECT_NE(a, b);
  for (const Cid& cid : {a, b}) {
    EXPECT_EQ(cid.bytes[6] >> 4, 4);
    EXPECT_EQ(cid.bytes[8] >> 6, 2);
    const std::string text = CidText(cid);
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(ParseCid(text), cid);
  }
}

TEST(SacnCid, TextForm) {
  EXPECT_EQ(CidText(kCid), "1f2e3d4c-5b6a-4788-99aa-bbccddeef001");
  EXPECT_EQ(ParseCid("1F2E3D4C-5B6A-4788-99AA-BBCCDDEEF001"), kCid);
  for (const char* bad : {"", "1f2e3d4c-5b6a-4788-99aa-bbccddeef00", "1f2e3d4c-5b6a-4788-99aa-bbccddeef0012",
                          "1f2e3d4c5b6a-4788-99aa-bbccddeef001-", "1f2e3d4c-5b6a-4788-99aa-bbccddeef00g",
                          "00000000-0000-0000-0000-000000000000"}) {
    EXPECT_FALSE(ParseCid(bad)) << bad;
  }
}

}  // namespace
}  // namespace tavir::sacn
