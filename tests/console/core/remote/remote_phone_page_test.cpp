#include "console/core/remote/remote_phone_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tavir {
namespace {

// A venue's phone may have no internet: everything the page needs is inside it.
TEST(RemotePhonePage, FetchesNothingFromAnywhereElse) {
  const std::string page(RemotePhonePage());
  const std::regex outside(R"((src|href)\s*=\s*["'](?!data:)|@import|url\(|https?://)", std::regex::icase);
  std::smatch found;
  EXPECT_FALSE(std::regex_search(page, found, outside)) << "fetches: " << found.str();
}

TEST(RemotePhonePage, DrivesTheApiWithTheKeyFromTheFragmentAndShowsTextsAsText) {
  const std::string page(RemotePhonePage());
  for (const char* needed : {"location.hash", "\"X-Tavir-Key\"", "/api/v1/ws", "?key=", "\"/api/v1/\"",
                             "id=\"play\"", "id=\"pause\"", "id=\"stop\"", "id=\"step\"", "id=\"master\"",
                             "id=\"blackout\"", "id=\"programs\"", "id=\"showlist\"", "name=\"viewport\""}) {
    EXPECT_NE(std::string::npos, page.find(needed)) << needed;
  }
  // Program names and the console's messages are never parsed as markup.
  EXPECT_EQ(std::string::npos, page.find("innerHTML"));
  EXPECT_EQ(std::string::npos, page.find("document.write"));
}

}  // namespace
}  // namespace tavir
