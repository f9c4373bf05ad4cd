/*
 * Checks HttpData's lazy UTF-8 decoding: what well-formed and ill-formed bytes turn into, and when
 * the decoded text is kept or decoded again.
 */
#include "net/http_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Mox::Dravel {
namespace {

// Copies by iterator, so a NUL inside the string survives.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(HttpDataTest, TextIsTheUtf8DecodingWithEachIllFormedPartReplaced) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string text;
  };
  // The number of replacements follows how far a sequence stays valid. In E2 82 z the 82 is a
  // valid second byte, so E2 82 is one part and one replacement; in E0 80 AF the 80 is below A0,
  // so E0, 80 and AF are replaced one by one.
  const Case cases[] = {
      {"ascii", "plain text", "plain text"},
      {"nul byte", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two to four byte characters", "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"stray continuation byte", "a\x80z", "a" + kReplacement + "z"},
      {"byte that never begins a character", "\xFF", kReplacement},
      {"sequence cut short by ascii", "\xE2\x82z", kReplacement + "z"},
      {"sequence cut short by the end", "ok\xF0\x9F\x98", "ok" + kReplacement},
      {"overlong form", "\xC0\xAF", kReplacement + kReplacement},
      {"overlong three-byte form", "\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
      {"encoded surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80",
       kReplacement + kReplacement + kReplacement + kReplacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HttpData(Bytes(c.bytes)).Text(), c.text);
  }
}

TEST(HttpDataTest, EmptyTextIsDecodedAgainOnEveryReadAndOtherTextIsKept) {
  HttpData data({});
  EXPECT_EQ(data.Text(), "");
  data.Data = Bytes("filled in later");
  EXPECT_EQ(data.Text(), "filled in later");
  // The kept text is not empty now, so this change goes unseen.
  data.Data = Bytes("changed again");
  EXPECT_EQ(data.Text(), "filled in later");
}

}  // namespace
}  // namespace Mox::Dravel
