/*
 * Publishes the hot update to scripts by filling a type registry with one static class, its three
 * enums and two generated Protocol Buffers messages, under dotted names. Both messages pass
 * through one template that gives them the same general members, and each then adds properties for
 * its own fields. The entry message is registered before the manifest that maps paths to it, then
 * comes the update class, and last the enums declared inside that class. Nothing is downloaded or
 * parsed here: the lambdas and member pointers run later, when a script uses a name.
 */
#include "content_update/content_update_types.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content_update/asset_update_manager.h"
#include "content_update/proto/md5.pb.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

using Manager = AssetUpdateManager;

// What every generated message offers scripts: parse and write as byte strings, size, clone,
// merge, equality with the fields it does not know included, a hash code that equal messages
// share, and the Protocol Buffers JSON form as its text.
template <class M>
void AddMessageMembers(reflect::Class<M>& message, const std::string& typeName) {
  // The template keyword is needed because the type of message depends on M; without it the
  // compiler reads the angle bracket as a less-than sign.
  message.template Constructor<>()
      .StaticMethod("ParseFrom",
                    [typeName](std::string_view bytes) {
                      // typeName is captured by value because this lambda is kept in the registry
                      // and runs long after the caller's string is gone.
                      auto parsed = std::make_shared<M>();
                      // Zero bytes are valid wire data, so an empty string gives a message with
                      // nothing set rather than an error, as long as the schema has no required
                      // field.
                      if (!parsed->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
                        // Throwing drops the only shared_ptr, so a script never receives a
                        // half-read message.
                        throw std::invalid_argument("the bytes are not a " + typeName);
                      }
                      return parsed;
                    })
      .Method("ToByteArray", [](const M& self) { return self.SerializeAsString(); })
      .Method("CalculateSize", [](const M& self) { return self.ByteSizeLong(); })
      .Method("Clone", [](const M& self) { return std::make_shared<M>(self); })
      .Method("MergeFrom", [](M& self, const M& other) { self.MergeFrom(other); })
      .Method("Equals",
              [](const M& self, const M* other) {
                // The argument is a pointer so that it can be null, which compares as unequal. The
                // null test must stay first, since the right-hand side dereferences other.
                return other != nullptr &&
                       google::protobuf::util::MessageDifferencer::Equals(self, *other);
              })
      // Deterministic bytes order the map by key, so equal messages hash alike.
      .Method("GetHashCode",
              [](const M& self) {
                std::string bytes;
                google::protobuf::io::StringOutputStream stream(&bytes);
                google::protobuf::io::CodedOutputStream coded(&stream);
                // This must be set before the message is serialized; it has no effect on bytes
                // already written.
                coded.SetSerializationDeterministic(true);
                self.SerializeToCodedStream(&coded);
                // The string stream grows the string ahead of what is written, so bytes can hold
                // an unused tail at this point. Trim gives that tail back. The stream's destructor
                // would do so too late, after the hash is taken, and equal messages could then
                // hash differently.
                coded.Trim();
                // The cast keeps the low 32 bits, so the result may be negative. std::hash
                // promises equal results only within one run of the program, so the code must not
                // be saved or sent elsewhere.
                return static_cast<std::int32_t>(std::hash<std::string>{}(bytes));
              })
      .Method("ToString", [](const M& self) {
        std::string text;
        // A failed conversion can leave partial text behind; clearing it means a script gets
        // either the whole JSON form or an empty string.
        if (!google::protobuf::util::MessageToJsonString(self, &text).ok()) text.clear();
        return text;
      });
}

// The manifest as scripts use it: the map of relative paths to digest and size.
void RegisterManifest(reflect::Registry& registry) {
  // One string serves both as the registered name and as the name in the parse error, so the two
  // cannot drift apart.
  const std::string entryName = "Cproto.MD5Struct";
  reflect::Class<cproto::MD5Struct> entry(entryName, registry);
  AddMessageMembers(entry, entryName);
  // Both properties can be written, and a write changes the message itself. The Md5 getter returns
  // a copy, because a lambda's deduced return type drops the reference. The SizeB setter takes 32
  // unsigned bits, so 4294967295 is the largest size it can store.
  entry
      .Property(
          "Md5", [](const cproto::MD5Struct& entry) { return entry.md5(); },
          [](cproto::MD5Struct& entry, const std::string& value) { entry.set_md5(value); })
      .Property(
          "SizeB", [](const cproto::MD5Struct& entry) { return entry.sizeb(); },
          [](cproto::MD5Struct& entry, std::uint32_t value) { entry.set_sizeb(value); });
  const std::string messageName = "Cproto.MD5Message";
  reflect::Class<cproto::MD5Message> message(messageName, registry);
  AddMessageMembers(message, messageName);
  message.Property("Md5", [](const cproto::MD5Message& message) {
    // Each read copies the whole protobuf map into a std::map, which also puts the paths in sorted
    // order. The result is a snapshot: changing it leaves the message as it was, and there is no
    // setter to put it back. A script that looks up many paths should read the property once and
    // keep the result.
    return std::map<std::string, cproto::MD5Struct>(message.md5().begin(), message.md5().end());
  });
}

// Each enumerator is listed by hand with its script name, so a new one in the manager's header
// stays unknown to scripts until a line is added here.
void RegisterEvents(reflect::Registry& registry) {
  using Event = Manager::UPDATE_EVENT;
  // The full name is spelled out here and for the two enums below, while the class name is built
  // from kTypeName. Renaming the class means changing these strings as well.
  reflect::Enum<Event>("Mox.Dravel.AssetUpdateManager.UPDATE_EVENT", registry)
      .DeclaredIn<Manager>()
      .Value("DownloadEnsure", Event::DownloadEnsure)
      .Value("DownloadSuccess", Event::DownloadSuccess)
      .Value("DownloadFinish", Event::DownloadFinish)
      .Value("CopyFinish", Event::CopyFinish)
      .Value("DownloadMD5Error", Event::DownloadMD5Error)
      .Value("DownloadFileError", Event::DownloadFileError)
      .Value("WriteFileError", Event::WriteFileError)
      .Value("ReadLocalMD5Error", Event::ReadLocalMD5Error);
  using Pos = Manager::VIDEO_POS;
  reflect::Enum<Pos>("Mox.Dravel.AssetUpdateManager.VIDEO_POS", registry)
      .DeclaredIn<Manager>()
      .Value("DOWNLOAD", Pos::DOWNLOAD)
      .Value("STREAMING", Pos::STREAMING);
  using Phase = Manager::UPDATE_COUNTER_TYPE;
  reflect::Enum<Phase>("Mox.Dravel.AssetUpdateManager.UPDATE_COUNTER_TYPE", registry)
      .DeclaredIn<Manager>()
      .Value("NONE", Phase::NONE)
      .Value("PLAY_ANIM", Phase::PLAY_ANIM)
      .Value("PLATFORM_CONFIG", Phase::PLATFORM_CONFIG)
      .Value("PATCH", Phase::PATCH)
      .Value("UPDATE", Phase::UPDATE)
      .Value("FINISH", Phase::FINISH);
}

}  // namespace

void RegisterContentUpdateTypes(reflect::Registry& registry) {
  RegisterManifest(registry);
  // The StaticField entries are given the address of the manager's own static, while md5FileName
  // has only a getter that builds a new string on each read, so scripts have no way to assign it.
  reflect::Class<Manager>("Mox.Dravel." + std::string(Manager::kTypeName), registry)
      .StaticProperty("md5FileName", [] { return std::string(Manager::md5FileName); })
      .StaticField("updateKeys", &Manager::updateKeys)
      .StaticField("downloadKeys", &Manager::downloadKeys)
      .StaticField("size", &Manager::size)
      .StaticField("downloadSize", &Manager::downloadSize)
      .StaticField("downloadCount", &Manager::downloadCount)
      .StaticField("downloadSuccessCount", &Manager::downloadSuccessCount)
      .StaticField("copySize", &Manager::copySize)
      .StaticField("errMessage", &Manager::errMessage)
      .StaticField("md5Info", &Manager::md5Info)
      .StaticField("updatePath", &Manager::updatePath)
      .StaticField("downloadThread", &Manager::downloadThread)
      .StaticField("checkMD5", &Manager::checkMD5)
      .StaticField("downloadFail", &Manager::downloadFail)
      .StaticField("eventCallback", &Manager::eventCallback)
      .StaticField("REPLACE_RETRY_TIMES", &Manager::REPLACE_RETRY_TIMES)
      .StaticMethod("init", &Manager::init)
      .StaticMethod("CheckUpdate", &Manager::CheckUpdate)
      .StaticMethod("StartUpdate", &Manager::StartUpdate)
      .StaticMethod("RetryDownload", &Manager::RetryDownload)
      .StaticMethod("DownloadCallback", &Manager::DownloadCallback)
      .StaticMethod("DownloadSuccess", &Manager::DownloadSuccess)
      .StaticMethod("DownloadEnd", &Manager::DownloadEnd)
      .StaticMethod("ReplaceResource", &Manager::ReplaceResource)
      .StaticMethod("GetLocalMd5", &Manager::GetLocalMd5)
      .StaticMethod("ClearCache", &Manager::ClearCache)
      .StaticMethod("CheckVideoPos", &Manager::CheckVideoPos)
      .StaticMethod("InitCounter", &Manager::InitCounter)
      .StaticMethod("ClearCounter", &Manager::ClearCounter)
      .StaticMethod("UpdateCounter", &Manager::UpdateCounter)
      .StaticMethod("GetCounter", &Manager::GetCounter)
      .StaticMethod("UpdateCounterType", &Manager::UpdateCounterType)
      .StaticMethod("UpdateCounterWhenPause", &Manager::UpdateCounterWhenPause)
      .StaticMethod("TestFunc", &Manager::TestFunc);
  RegisterEvents(registry);
}

}  // namespace Mox::Dravel
