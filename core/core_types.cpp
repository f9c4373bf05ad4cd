/*
 * Makes the file and storage helpers callable from Lua by registering two classes with the
 * reflection registry. Methods whose C++ signature fits go in as function pointers or small
 * lambdas, while the FileUtil methods with an error out-parameter go through hand-written
 * functions that work on the Lua stack. Those functions read their arguments with StringArgument,
 * call FileUtil and hand the flag and error text to PushOutcome. Binary data travels as Lua
 * strings and is viewed as bytes by BytesOf.
 */
#include "core/core_types.h"

#include <lua.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/file_util.h"
#include "core/local_storage.h"
#include "platform/engine/json_value.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

// Makes a view, not a copy, so the characters must outlive the span.
std::span<const std::uint8_t> BytesOf(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Taking the length from Lua keeps zero bytes inside the text, which matters for binary content.
// The view points into memory that Lua owns and holds while the argument stays on the stack. A
// value that is neither a string nor a number raises a Lua error here and does not return.
std::string_view StringArgument(lua_State* L, int index) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, index, &size);
  return {text, size};
}

// An out-parameter comes back as an extra result: the flag, then the error text (nil after a
// success), as in `ok, err = FileUtil.WriteBytes(path, bytes)`.
int PushOutcome(lua_State* L, bool ok, const std::string& error) {
  lua_pushboolean(L, ok);
  if (ok) {
    // Nil rather than an empty string, because an empty string counts as true in Lua and `if err
    // then` would take a success for a failure.
    lua_pushnil(L);
  } else {
    lua_pushlstring(L, error.data(), error.size());
  }
  // The count tells Lua how many values on top of the stack are results: true and nil after a
  // success, false and the message after a failure.
  return 2;
}

// Both arguments are checked before the first std::string is built. A Lua library that raises
// errors with longjmp runs no destructors, so a string made earlier would leak on a bad second
// argument.
int WriteBytes(lua_State* L) {
  const std::string_view path = StringArgument(L, 1);
  const std::string_view content = StringArgument(L, 2);
  std::string error;
  const bool ok = FileUtil::WriteBytes(std::string(path), BytesOf(content), error);
  return PushOutcome(L, ok, error);
}

int WriteString(lua_State* L) {
  const std::string_view path = StringArgument(L, 1);
  const std::string_view content = StringArgument(L, 2);
  std::string error;
  const bool ok = FileUtil::WriteString(std::string(path), std::string(content), error);
  return PushOutcome(L, ok, error);
}

int MoveOverwrite(lua_State* L) {
  const std::string_view srcPath = StringArgument(L, 1);
  const std::string_view destPath = StringArgument(L, 2);
  std::string error;
  const bool ok = FileUtil::MoveOverwrite(std::string(srcPath), std::string(destPath), error);
  return PushOutcome(L, ok, error);
}

int CopyFromSteamingAssetToPersistent(lua_State* L) {
  const std::string_view path = StringArgument(L, 1);
  std::string error;
  const bool ok = FileUtil::CopyFromSteamingAssetToPersistent(std::string(path), error);
  return PushOutcome(L, ok, error);
}

// A JSON file as a Lua table (a plain text file as its text); nil when missing or undecodable.
reflect::Value ReadFromFile(const std::string& fileName, bool isJson) {
  const auto value = LocalStorage::ReadFromFile(fileName, isJson);
  // A read that gives nothing ends here, so JsonToValue gets a real value.
  if (!value) return {};
  return engine::JsonToValue(*value);
}

}  // namespace

// The address of a function carries no default arguments, so the shorter forms are lambdas in
// which the compiler fills in the defaults. GetValue, for instance, is registered with one
// argument, with two, and with its full list.
void RegisterCoreTypes(reflect::Registry& registry) {
  // Optional parameters become one overload per argument count, as scripts call them.
  using LS = LocalStorage;
  reflect::Class<LocalStorage>("Mox.Dravel.LocalStorage", registry)
      .StaticMethod("GetValue", [](std::string key) { return LS::GetValue(key); })
      .StaticMethod("GetValue",
                    [](std::string key, bool isUser) { return LS::GetValue(key, isUser); })
      .StaticMethod("GetValue", &LS::GetValue)
      .StaticMethod("SetValue",
                    [](std::string key, std::string value) { LS::SetValue(key, value); })
      .StaticMethod("SetValue", [](std::string key, std::string value,
                                   bool isUser) { LS::SetValue(key, value, isUser); })
      .StaticMethod("SetValue", &LS::SetValue)
      .StaticMethod("ClearValue", [](std::string key) { LS::ClearValue(key); })
      .StaticMethod("ClearValue", &LS::ClearValue)
      .StaticMethod("Save", &LS::Save)
      .StaticMethod("Read", &LS::Read)
      .StaticMethod("ReadUserSetting", &LS::ReadUserSetting)
      .StaticMethod("SaveUserSetting", &LS::SaveUserSetting)
      .StaticMethod("ClearUserSetting", &LS::ClearUserSetting)
      .StaticMethod("ReadUserModelSetting", &LS::ReadUserModelSetting)
      .StaticMethod("SaveUserModelSetting", &LS::SaveUserModelSetting)
      .StaticMethod("ClearUserModelSetting", &LS::ClearUserModelSetting)
      .StaticMethod("ReadVersion", &LS::ReadVersion)
      .StaticMethod("SaveVersion", &LS::SaveVersion)
      .StaticMethod("ReadPacket", &LS::ReadPacket)
      .StaticMethod("SavePacket", &LS::SavePacket)
      .StaticMethod("ReadUpdateCounter", &LS::ReadUpdateCounter)
      .StaticMethod("SaveUpdateCounter", &LS::SaveUpdateCounter)
      .StaticMethod("ReadFromFile", &ReadFromFile)
      .StaticMethod("SaveToFile", &LS::SaveToFile)
      .StaticMethod("SaveBytes", [](std::string name, std::string bytes, int len) {
        // The lambda owns bytes, so the span stays valid until SaveBytes returns. The script's len
        // is passed on as given, beside the span's own size.
        LS::SaveBytes(name, BytesOf(bytes), len);
      });
  // StaticRawMethod is for the four functions that take the lua_State themselves because they
  // return two results; the others leave the conversion of arguments and results to the registry.
  reflect::Class<FileUtil>("Mox.Dravel.FileUtil", registry)
      .StaticMethod("Exists", &FileUtil::Exists)
      .StaticMethod("LoadFileByPath", &FileUtil::LoadFileByPath)
      .StaticRawMethod("WriteBytes", &WriteBytes)
      .StaticRawMethod("WriteString", &WriteString)
      .StaticRawMethod("MoveOverwrite", &MoveOverwrite)
      .StaticMethod("EnsureFolder", &FileUtil::EnsureFolder)
      .StaticMethod("EmptyFolder", &FileUtil::EmptyFolder)
      .StaticRawMethod("CopyFromSteamingAssetToPersistent", &CopyFromSteamingAssetToPersistent)
      .StaticMethod("GetFileMd5", &FileUtil::GetFileMd5)
      .StaticMethod("GetSteamingMd5",
                    [](std::string bytes) { return FileUtil::GetSteamingMd5(BytesOf(bytes)); });
}

}  // namespace Mox::Dravel
