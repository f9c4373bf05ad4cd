/*
 * Compares both digests with fixed expected texts, one of them for non-ASCII input, and the
 * pointer-size check with sizeof.
 */
#include "ui/common_util.h"

#include <gtest/gtest.h>

namespace Mox::Dravel {
namespace {

TEST(CommonUtilTest, DigestsInLowerCaseHexAndPaddedBase64) {
  EXPECT_EQ(CommonUtil::SHA256("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // One character but three bytes in UTF-8, and the digest covers those three.
  EXPECT_EQ(CommonUtil::SHA256("界"),
            "e89b8e5fa2ab010e2bf4d9245b9e0fc2dbd5213500605240ec8a768cbdbd96f2")
      << "over the UTF-8 bytes";
  // The second test case of the HMAC-SHA256 test vectors.
  EXPECT_EQ(CommonUtil::HmacSHA256("what do ya want for nothing?", "Jefe"),
            "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
  EXPECT_EQ(CommonUtil::Is64Bit(), sizeof(void*) == 8);
}

}  // namespace
}  // namespace Mox::Dravel
