/*
 * Compares CVUtil's query strings, signatures, device identity and timestamps with fixed expected
 * values. Small helpers make raw results comparable: hex text for digests, a shape check for GUIDs
 * and a Map built from JSON for parameters. The identity tests work through the PlayerPrefs store
 * and the captured log, so what one call stored decides what the next returns. The clock test
 * replaces CVUtil's clock and puts the system's back before it ends.
 */
#include "platform_sdk/cv_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform_sdk/sdk_test_fixture.h"
#include "platform_sdk/text_form.h"

namespace CorvelBasecore {
namespace {

using reflect::Map;

class CVUtilTest : public CorvelFramework::SdkTest {};

// Plain ranges keep the check to ASCII whatever the locale. An empty text passes, so the caller
// checks the size first.
bool Letters(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The 36-character version 4 form: lower-case hex digits in groups of 8, 4, 4, 4 and 12.
bool GuidForm(const std::string& guid) {
  if (guid.size() != 36) return false;
  for (std::size_t i = 0; i < guid.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = guid[i];
    // Fails both ways: a missing dash at 8 and a stray one at 9 each make the two sides differ.
    if (dash != (c == '-')) return false;
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // Index 14 is the version digit. Index 19 is the variant digit, whose top two bits are 10, which
  // leaves only 8, 9, a and b.
  return guid[14] == '4' && std::string_view("89ab").find(guid[19]) != std::string_view::npos;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : bytes) {
    // High half first, so the byte 0xb0 becomes "b0".
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0f];
  }
  return hex;
}

// Parameters as a JSON object, so each keeps its JSON kind.
Map Params(const char* json) {
  // ordered_json keeps keys as written. Plain json would sort them while parsing, and the order
  // cases would then prove nothing about AssembleParam.
  return CorvelFramework::FromJson(nlohmann::ordered_json::parse(json)).AsMap();
}

// Byte order puts B (0x42) before a (0x61), and é is encoded as its two UTF-8 bytes, C3 and A9. A
// null keeps its key with an empty value, whereas an empty dictionary gives no string at all.
TEST_F(CVUtilTest, AssembleParamSortsKeysByByteAndEncodesValues) {
  const struct {
    const char* parameters;
    bool urlEncode;
    std::optional<std::string> query;
  } cases[] = {
      {R"({"b": "x y", "a": 1})", true, "a=1&b=x%20y"},
      {R"({"b": "x y", "a": 1})", false, "a=1&b=x y"},
      {R"({})", true, std::nullopt},
      {R"({"k": null, "j": "v"})", true, "j=v&k="},
      {R"({"n": "é"})", true, "n=%C3%A9"},
      {R"({"s": "+/="})", true, "s=%2B%2F%3D"},
      {R"({"s": "a-_.~Z9"})", true, "s=a-_.~Z9"},
      {R"({"a": 1, "B": 2})", false, "B=2&a=1"},
      {R"({"o": {"x": 1}})", false, R"(o={"x":1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(CVUtil::AssembleParam(Params(c.parameters), c.urlEncode), c.query);
  }
  EXPECT_EQ(CVUtil::AssembleParam(std::nullopt, true), std::nullopt);
}

TEST_F(CVUtilTest, SignaturesAreHmacSha256InBase64) {
  // RFC 4231, test cases 1, 2 and 6.
  EXPECT_EQ(Hex(CVUtil::CalculateHMACSHA256("Hi There", std::string(20, '\x0b'))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(Hex(CVUtil::CalculateHMACSHA256("what do ya want for nothing?", "Jefe")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // The 131-byte key is longer than SHA-256's 64-byte block, so HMAC hashes it first, a step the
  // shorter keys do not reach.
  EXPECT_EQ(
      Hex(CVUtil::CalculateHMACSHA256("Test Using Larger Than Block-Size Key - Hash Key First",
                                      std::string(131, '\xaa'))),
      "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
  // Computed once with the openssl command line.
  const struct {
    const char* message;
    const char* key;
    const char* signature;
  } cases[] = {
      {"what do ya want for nothing?", "Jefe", "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
      {"appID=app-7&time=1700000000", "clé-secrète",
       "9HOLj+exDhAO9z5p0aK8BPOKjHDxDbk+onT/Ibg2lMg="},
      {"sdk_uuid=用户&time=1700000000", "k", "0BMEA4+VGcr9HgF8r66UymxSdIj1BPubS7QdVl3foL8="},
      {"", "", "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string signature = CVUtil::BASE64HMACSHA256(c.message, c.key);
    EXPECT_EQ(signature, c.signature);
    // A 32-byte digest takes 44 characters: 30 bytes give 40, and the last two give three more and
    // one "=".
    EXPECT_EQ(signature.size(), 44u);
  }
}

TEST_F(CVUtilTest, TheDeviceIdIsMadeOnceStoredAndRemadeWhenEmpty) {
  const std::string id = CVUtil::GetDeviceId();
  // Ten characters of prefix, 36 of GUID and two of suffix.
  EXPECT_EQ(id.size(), 48u);
  EXPECT_EQ(id.substr(0, 10), "5_0_0_0_0_");
  EXPECT_TRUE(GuidForm(id.substr(10, 36))) << id;
  EXPECT_EQ(id.substr(46), "_0");
  EXPECT_TRUE(log.Contains("-------new DeviceId:" + id));
  EXPECT_TRUE(log.Contains("-------GetDeviceId:" + id));

  log.Clear();
  engine::PlayerPrefs::Reset();  // read back from the saved file
  EXPECT_EQ(CVUtil::GetDeviceId(), id);
  EXPECT_FALSE(log.Contains("-------new DeviceId:"));
  EXPECT_TRUE(log.Contains("-------GetDeviceId:" + id));

  // An empty stored id counts as missing, so the next call must make another and store it over the
  // empty text.
  engine::PlayerPrefs::SetString(CVUtil::kDeviceIdKey, "");
  const std::string remade = CVUtil::GetDeviceId();
  EXPECT_NE(remade, id);
  EXPECT_EQ(remade.size(), 48u);
  EXPECT_EQ(engine::PlayerPrefs::GetString(CVUtil::kDeviceIdKey), remade);
}

TEST_F(CVUtilTest, CookiesAreLettersAndGetSdkKeepsItsOrder) {
  std::set<char> seen;
  std::set<std::string> cookies;
  for (int i = 0; i < 200; ++i) {
    const std::string cookie = CVUtil::DeviceCookie(CVUtil::kDeviceCookieLength);
    ASSERT_EQ(cookie.size(), 11u);
    ASSERT_TRUE(Letters(cookie)) << cookie;
    seen.insert(cookie.begin(), cookie.end());
    cookies.insert(cookie);
  }
  EXPECT_EQ(cookies.size(), 200u);
  // A given letter is missed by all 2200 draws with a chance of (51/52)^2200, about 3 in 10^19, so
  // this does not fail by bad luck.
  EXPECT_EQ(seen.size(), 52u) << "2200 draws reach every letter";

  const Map sdk = CVUtil::getSDK();
  std::vector<std::string> keys;
  for (const auto& [key, value] : sdk) keys.push_back(key);
  EXPECT_THAT(keys, testing::ElementsAre("device_id", "device_cookie"));
  const std::string cookie = sdk.Find("device_cookie")->AsString();
  // The returned cookie must be the stored one, and a second call must reuse it instead of drawing
  // another.
  EXPECT_EQ(engine::PlayerPrefs::GetString(CVUtil::kDeviceCookieKey), cookie);
  EXPECT_EQ(CVUtil::getSDK().Find("device_cookie")->AsString(), cookie);
  EXPECT_EQ(sdk.Find("device_id")->AsString(), CVUtil::GetDeviceId());
}

TEST_F(CVUtilTest, TimestampsCutFractionsOffTheReplacedClock) {
  // The clock stands 999 ms past the second: cutting gives 1700000000, rounding would give
  // 1700000001.
  CVUtil::SetClock([] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000999));
  });
  EXPECT_EQ(CVUtil::Timestamp(), 1700000000);
  EXPECT_EQ(CVUtil::GetTimestamp(), "1700000000");
  CVUtil::SetClock({});
  // The real time is later than the fixed second, so a greater value shows that the replacement is
  // gone.
  EXPECT_GT(CVUtil::Timestamp(), 1700000000);
  EXPECT_EQ(CVUtil::ErrorMsg(-4, "cancel"), "[-4]cancel");
}

}  // namespace
}  // namespace CorvelBasecore
