/*
 * Tests the text hello that identifies a simulated box: encoding an identity and parsing it back,
 * the rules that make the encoder or parser refuse input, and which socket file names count as box
 * sockets.
 */
#include "common/sim_link.h"

#include <gtest/gtest.h>

#include <string>

namespace tavir::simlink {
namespace {

// Views the string's bytes as unsigned bytes without copying, so the string must outlive every use
// of the returned span.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SimLink, HelloRoundTrip) {
  const BoxIdentity identity{0x16C0, 0x27D9, 0x0102, "TAVIR Lighting", "灯光-1024", "SN-123456"};
  const auto text = EncodeHello(identity);
  ASSERT_TRUE(text.has_value());
  const auto parsed = ParseHello(Bytes(*text));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->vendorId, 0x16C0);
  EXPECT_EQ(parsed->productId, 0x27D9);
  EXPECT_EQ(parsed->release, 0x0102);
  EXPECT_EQ(parsed->manufacturer, "TAVIR Lighting");
  EXPECT_EQ(parsed->product, "灯光-1024");
  EXPECT_EQ(parsed->serial, "SN-123456");
}

TEST(SimLink, RefusesLineBreaksInStrings) {
  // A newline inside a field would let that field add its own key line, such as a second vendor.
  // An overlong field is refused as well.
  EXPECT_FALSE(EncodeHello({1, 2, 3, "a\nvendor=0000", "p", "s"}).has_value());
  EXPECT_FALSE(EncodeHello({1, 2, 3, "m", "p", std::string(3000, 'x')}).has_value());
}

TEST(SimLink, RejectsMalformedHellos) {
  // Each case breaks one rule: empty input, a header ending in 2 instead of 1, a missing release
  // key, a last line without its newline, a vendor wider than four hex digits, a vendor that is
  // not hex, and a line without an equals sign.
  const char* cases[] = {
      "",
      "TAVIR-BOXSIM 2\nvendor=16c0\nproduct_id=27d9\nrelease=0100\n",
      "TAVIR-BOXSIM 1\nvendor=16c0\nproduct_id=27d9\n",                      // no release
      "TAVIR-BOXSIM 1\nvendor=16c0\nproduct_id=27d9\nrelease=0100",          // cut off
      "TAVIR-BOXSIM 1\nvendor=116c0\nproduct_id=27d9\nrelease=0100\n",       // too wide
      "TAVIR-BOXSIM 1\nvendor=xyz\nproduct_id=27d9\nrelease=0100\n",
      "TAVIR-BOXSIM 1\nvendor=16c0\nproduct_id=27d9\nrelease=0100\nnoequals\n",
  };
  for (const char* c : cases) EXPECT_FALSE(ParseHello(Bytes(c)).has_value()) << c;
  // Oversized input is refused as a whole, even before any line is checked.
  EXPECT_FALSE(ParseHello(Bytes(std::string(5000, 'A'))).has_value());
  EXPECT_TRUE(ParseHello(Bytes("TAVIR-BOXSIM 1\nvendor=16c0\nproduct_id=27d9\nrelease=0100\nlater=1\n")))
      << "unknown keys are allowed";
}

TEST(SimLink, BoxSocketNames) {
  // Of these names only box-12.sock is accepted; a leading dot or anything after .sock makes a
  // name fail.
  EXPECT_TRUE(IsBoxSocketName("box-12.sock"));
  EXPECT_FALSE(IsBoxSocketName(".box.tmp12"));
  EXPECT_FALSE(IsBoxSocketName(".box.sock"));
  EXPECT_FALSE(IsBoxSocketName(".sock"));
  EXPECT_FALSE(IsBoxSocketName("box.sock.old"));
}

}  // namespace
}  // namespace tavir::simlink
