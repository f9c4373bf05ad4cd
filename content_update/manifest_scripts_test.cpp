/*
 * Builds a manifest in C++, passes its bytes to Lua as globals, runs one script over the message
 * bindings and checks the globals it leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "content_update/proto/md5.pb.h"
#include "launcher/global_lua_env.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/value.h"

namespace Mox::Dravel {
namespace {

// Scripts parse, write, copy, merge, compare and print manifests as generated messages do, the
// fields the schema does not know included.
TEST(ManifestScriptsTest, ScriptsHandleTheManifestAsAGeneratedMessage) {
  engine::LogCapture log;
  engine::Engine engine;
  cproto::MD5Message manifest;
  cproto::MD5Struct entry;
  entry.set_md5("0123");
  entry.set_sizeb(3);
  (*manifest.mutable_md5())["aa/a.bundle"] = entry;
  // The same content with and without an unknown field gives the script two messages that differ
  // in nothing else.
  const std::string known = manifest.SerializeAsString();
  // Field 9, a varint 7: not in the schema.
  const std::string extended = known + "\x48\x07";

  // The environment is a single shared instance, so the test destroys it at the end, while its
  // engine still exists.
  GlobalLuaEnv& lua = GlobalLuaEnv::Instance();
  lua.Initialize();
  lua.LuaEnv()->Global().Set("KNOWN", reflect::Value(known));
  lua.LuaEnv()->Global().Set("EXTENDED", reflect::Value(extended));
  // Names assigned without `local` become globals, which is how results get out to the checks
  // below. Each pcall turns a raised error into false and its message, so the script runs on. The
  // bytes '\255\255' both have the continuation bit set, so the first field tag never ends and
  // parsing must fail.
  lua.DoString(R"(
    local Message = host.Cproto.MD5Message
    local m = Message.ParseFrom(EXTENDED)
    bytes, size = m:ToByteArray(), m:CalculateSize()
    local copy = m:Clone()
    copyEqual, copyHash = m:Equals(copy), m:GetHashCode() == copy:GetHashCode()
    knownEqual = m:Equals(Message.ParseFrom(KNOWN))
    nilEqual = m:Equals(nil)
    digest, entrySize = m.Md5['aa/a.bundle'].Md5, m.Md5['aa/a.bundle'].SizeB
    text = Message.ParseFrom(KNOWN):ToString()
    local merged = Message()
    merged:MergeFrom(m)
    mergedEqual = merged:Equals(m)
    badOk, badErr = pcall(Message.ParseFrom, '\255\255')
    local single = host.Cproto.MD5Struct()
    nilOk, nilErr = pcall(function() single.Md5 = nil end)
  )",
               "test");
  const auto global = [&](std::string_view key) { return lua.LuaEnv()->Global().RawGet(key); };
  // The last two bytes must survive as well: 0x48 is field 9 times 8 plus wire type 0, and 0x07 is
  // its value.
  EXPECT_EQ(global("bytes"), reflect::Value(extended)) << "the unknown field is written back";
  EXPECT_EQ(global("size"), reflect::Value(int(extended.size())));
  EXPECT_EQ(global("copyEqual"), reflect::Value(true));
  EXPECT_EQ(global("copyHash"), reflect::Value(true));
  EXPECT_EQ(global("knownEqual"), reflect::Value(false)) << "the unknown field counts";
  EXPECT_EQ(global("nilEqual"), reflect::Value(false));
  EXPECT_EQ(global("digest"), reflect::Value("0123"));
  EXPECT_EQ(global("entrySize"), reflect::Value(3));
  // Printed from KNOWN, so the expected text does not depend on how an unknown field would be
  // shown.
  EXPECT_EQ(global("text"), reflect::Value(R"({"md5":{"aa/a.bundle":{"md5":"0123","sizeB":3}}})"));
  EXPECT_EQ(global("mergedEqual"), reflect::Value(true));
  EXPECT_EQ(global("badOk"), reflect::Value(false));
  // Looks for a fragment only, as the message may carry more text around it.
  EXPECT_NE(global("badErr").AsString().find("not a Cproto.MD5Message"), std::string::npos)
      << global("badErr").AsString();
  EXPECT_EQ(global("nilOk"), reflect::Value(false));
  EXPECT_NE(global("nilErr").AsString().find("value of MD5Struct.Md5: expected string, got nil"),
            std::string::npos)
      << global("nilErr").AsString();
  lua.Destroy();
}

}  // namespace
}  // namespace Mox::Dravel
