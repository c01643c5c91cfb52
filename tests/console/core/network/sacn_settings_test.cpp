#include "console/core/network/sacn_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

const sacn::Cid kMadeCid{{0xAA, 1, 2, 3, 4, 5, 0x46, 7, 0x88, 9, 10, 11, 12, 13, 14, 15}};
constexpr char kMadeCidText[] = "aa010203-0405-4607-8809-0a0b0c0d0e0f";
constexpr char kStoredCidText[] = "5c1b9a4e-2f4d-4e0a-9b6f-0123456789ab";

class SacnSettingsTest : public ::testing::Test {
 protected:
  TempDir dir;
  ProfileFile file{dir / "Setting.ini"};
  SacnSettings settings;
  int cidsMade = 0;

  void Set(const char* key, const std::string& value) { ASSERT_TRUE(file.WriteString("SACN", key, value)); }
  void Load() {
    ASSERT_TRUE(LoadSacnSettings(file, settings, [this] {
      ++cidsMade;
      return kMadeCid;
    }));
  }
};

TEST_F(SacnSettingsTest, MissingSectionGivesDefaultsAndWritesNothing) {
  Load();
  EXPECT_EQ(settings.sourceName, "TAVIR");
  EXPECT_EQ(settings.priority, 100);
  EXPECT_EQ(settings.firstUniverse, 1);
  EXPECT_EQ(settings.secondUniverse, 2);
  EXPECT_FALSE(settings.send);
  EXPECT_FALSE(settings.receive);
  EXPECT_TRUE(settings.multicast);
  EXPECT_EQ(settings.destination, 0u);
  EXPECT_EQ(settings.ttl, 1);
  EXPECT_FALSE(settings.acceptPreview);
  EXPECT_EQ(settings.cid, kMadeCid);
  EXPECT_FALSE(std::filesystem::exists(dir / "Setting.ini"))
      << "a console that does not send sACN writes no CID";
}

TEST_F(SacnSettingsTest, SendingConsoleStoresANewCidOnceAndKeepsIt) {
  Set("SEND_EN", "1");
  Load();
  EXPECT_EQ(settings.cid, kMadeCid);
  EXPECT_EQ(file.ReadString("SACN", "CID", ""), kMadeCidText);
  Load();
  EXPECT_EQ(cidsMade, 1) << "the stored CID is kept from then on";
}

TEST_F(SacnSettingsTest, MalformedCidIsReplacedAndStored) {
  Set("SEND_EN", "1");
  for (const char* bad : {"", "garbage", "5c1b9a4e-2f4d-4e0a-9b6f-0123456789a",
                          "00000000-0000-0000-0000-000000000000", "5c1b9a4e 2f4d 4e0a 9b6f 0123456789ab"}) {
    Set("CID", bad);
    cidsMade = 0;
    Load();
    EXPECT_EQ(cidsMade, 1) << bad;
    EXPECT_EQ(settings.cid, kMadeCid) << bad;
    EXPECT_EQ(file.ReadString("SACN", "CID", ""), kMadeCidText) << bad;
  }
}

TEST_F(SacnSettingsTest, StoredCidIsKept) {
  Set("CID", kStoredCidText);
  Load();
  EXPECT_EQ(cidsMade, 0);
  EXPECT_EQ(sacn::CidText(settings.cid), kStoredCidText);
}

TEST_F(SacnSettingsTest, LoadRulesOfEveryKey) {
  struct Case {
    const char* key;
    const char* stored;
    long loaded;
  };
  const Case cases[] = {
      {"PRIORITY", "0", 0},
      {"PRIORITY", "200", 200},
      {"PRIORITY", "201", 100},
      {"PRIORITY", "-1", 100},
      {"PRIORITY", "x", 100},
      {"PRIORITY", "150x", 100},
      {"UNIVERSE1", "63999", 63999},
      {"UNIVERSE1", "64000", 1},
      {"UNIVERSE1", "0", 1},
      {"UNIVERSE2", "7", 7},
      {"UNIVERSE2", "64214", 2},
      {"UNIVERSE2", "", 2},
      {"TTL", "32", 32},
      {"TTL", "0", 1},
      {"TTL", "256", 1},
      {"SEND_EN", "1", 1},
      {"SEND_EN", "2", 0},
      {"RECV_EN", "1", 1},
      {"MULTICAST_EN", "0", 0},
      {"MULTICAST_EN", "x", 1},
      {"PREVIEW_EN", "1", 1},
      {"TO_IPADDR", "10.0.0.9", 0x0A000009},
      {"TO_IPADDR", "10.0.0", 0},
  };
  for (const Case& c : cases) {
    Set(c.key, c.stored);
    Load();
    const std::string key = c.key;
    const long loaded = key == "PRIORITY"       ? settings.priority
                        : key == "UNIVERSE1"    ? settings.firstUniverse
                        : key == "UNIVERSE2"    ? settings.secondUniverse
                        : key == "TTL"          ? settings.ttl
                        : key == "SEND_EN"      ? settings.send
                        : key == "RECV_EN"      ? settings.receive
                        : key == "MULTICAST_EN" ? settings.multicast
                        : key == "PREVIEW_EN"   ? settings.acceptPreview
                                                : static_cast<long>(settings.destination);
    EXPECT_EQ(loaded, c.loaded) << c.key << "=" << c.stored;
  }
}

TEST_F(SacnSettingsTest, SourceNameIsCutToWhatAPacketHoldsOrDefaulted) {
  Set("SOURCE_NAME", std::string(62, 'n') + "\xE7\x81\xAF");
  Load();
  EXPECT_EQ(settings.sourceName, std::string(62, 'n'));
  Set("SOURCE_NAME", "");
  Load();
  EXPECT_EQ(settings.sourceName, "TAVIR");
  Set("SOURCE_NAME", "灯光控制台");
  Load();
  EXPECT_EQ(settings.sourceName, "灯光控制台");
}

TEST_F(SacnSettingsTest, SavedSettingsLoadBackTheSame) {
  SacnSettings saved;
  saved.cid = sacn::ParseCid(kStoredCidText).value();
  saved.sourceName = "Stage left";
  saved.priority = 180;
  saved.firstUniverse = 300;
  saved.secondUniverse = 63999;
  saved.send = true;
  saved.receive = true;
  saved.multicast = false;
  saved.destination = 0x0A000009;
  saved.ttl = 16;
  saved.acceptPreview = true;
  ASSERT_TRUE(SaveSacnSettings(saved, file));
  Load();
  EXPECT_EQ(cidsMade, 0);
  EXPECT_EQ(settings.cid, saved.cid);
  EXPECT_EQ(settings.sourceName, saved.sourceName);
  EXPECT_EQ(settings.priority, saved.priority);
  EXPECT_EQ(settings.firstUniverse, saved.firstUniverse);
  EXPECT_EQ(settings.secondUniverse, saved.secondUniverse);
  EXPECT_EQ(settings.send, saved.send);
  EXPECT_EQ(settings.receive, saved.receive);
  EXPECT_EQ(settings.multicast, saved.multicast);
  EXPECT_EQ(settings.destination, saved.destination);
  EXPECT_EQ(settings.ttl, saved.ttl);
  EXPECT_EQ(settings.acceptPreview, saved.acceptPreview);
}

}  // namespace
}  // namespace tavir
