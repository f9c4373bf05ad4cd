// The builtin Lua modules against their references: rapidjson.decode/encode of a 1 MB game
// document against lua-cjson, and pb.encode/decode of a nested message against libprotobuf's own
// DynamicMessage serialise and parse of the same message.
#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/lua/modules/pb_module.h"
#include "platform/lua/modules/rapidjson_module.h"

// Declared by hand with C linkage, so that the name matches the C library's symbol at link time.
extern "C" int luaopen_cjson(lua_State* L);

namespace {

namespace protobuf = google::protobuf;

// 1,048,576 bytes is the size at which the document stops growing, and also the size counted per
// iteration in the throughput.
constexpr size_t kDocumentBytes = 1 << 20;

// A deterministic game document: an item table, player records with nested inventories and
// positions, and strings with non-ASCII text and escapes.
class GameDocument {
 public:
  // Records are appended with a trailing comma, and the last comma of each list is then
  // overwritten by the closing bracket. This needs at least one record per list; the 1500 items
  // stay far below the size limit, so players always follow. A second call on the same object
  // would give other numbers, because random_ carries on.
  std::string Build() {
    text_ = "{\"version\":3,\"server\":\"asia-east \\u2014 \\\"main\\\"\",\"items\":[";
    for (int id = 1; id <= 1500; ++id) Item(id);
    text_.back() = ']';
    text_ += ",\"players\":[";
    // The size is tested before each player, so the text passes the limit by less than one player
    // record and the closing brace.
    for (int uid = 1; text_.size() < kDocumentBytes; ++uid) Player(uid);
    text_.back() = ']';
    text_ += '}';
    return text_;
  }

 private:
  void Item(int id) {
    // The last e of the fifth name is written as \x65 because a plain e after \xa9 would be taken
    // as another hex digit of that escape.
    static const char* const kNames[] = {"Sword",
                                         "Shield",
                                         "\xe6\x9c\xa8\xe5\x89\xa3",
                                         "Potion",
                                         "\xc3\x89p\xc3\xa9\x65",
                                         "Bow \xf0\x9f\x8f\xb9"};
    // The id picks the varied parts: item 7 is named "Shield 7", is not stackable (7 % 3 is 1) and
    // has the tags t0 and t7.
    text_ += "{\"id\":" + std::to_string(id) + ",\"name\":\"" + kNames[id % 6] + " " +
             std::to_string(id) + "\",\"rarity\":" + std::to_string(random_() % 5) +
             ",\"price\":" + Decimal() + ",\"stackable\":" + (id % 3 == 0 ? "true" : "false") +
             ",\"tags\":[\"t" + std::to_string(id % 7) + "\",\"t" + std::to_string(id % 11) +
             "\"],\"stats\":{\"atk\":" + std::to_string(random_() % 500) +
             ",\"def\":" + std::to_string(random_() % 500) + ",\"crit\":" + Decimal() + "}},";
  }

  void Player(int uid) {
    text_ += "{\"uid\":" + std::to_string(100000000 + uid) + ",\"nick\":\"\\u73a9\\u5bb6" +
             std::to_string(uid) + "\",\"level\":" + std::to_string(1 + random_() % 80) +
             ",\"guild\":" +
             (uid % 4 == 0 ? std::string("null") : "\"g" + std::to_string(uid % 50) + "\"") +
             ",\"pos\":[" + Decimal() + "," + Decimal() + "," + Decimal() + "],\"inventory\":[";
    // Twelve pairs of an item id from 1 to 1500, which exists in the item table, and a number from
    // 0 to 98.
    for (int slot = 0; slot < 12; ++slot) {
      text_ += std::string("[") + std::to_string(1 + random_() % 1500) + "," +
               std::to_string(random_() % 99) + "],";
    }
    text_.back() = ']';
    // The three braces close main, quests and the player; the comma after them is the one Build
    // overwrites behind the last player.
    text_ +=
        ",\"quests\":{\"daily\":[1,2,3],\"main\":{\"chapter\":" + std::to_string(random_() % 12) +
        ",\"done\":" + (uid % 2 ? "true" : "false") + "}}},";
  }

  // Dividing by 997 gives numbers with a real fraction to parse and print: 500000 becomes
  // "501.505". The largest result is "1003.008", well within the buffer.
  std::string Decimal() {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3f", (random_() % 1000000) / 997.0);
    return digits;
  }

  // The fixed seed makes the generator yield the same sequence in every run.
  std::mt19937 random_{42};
  std::string text_;
};

// One state with both JSON modules; cjson comes through package.preload, as a builtin would.
class JsonState {
 public:
  JsonState() : L_(luaL_newstate()) {
    luaL_openlibs(L_);
    // The last argument also stores the module as a global, which is where CallEach looks it up.
    // The copy left on the stack is cleared by lua_settop below.
    luaL_requiref(L_, "rapidjson", lua::OpenRapidJson, 1);
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "preload");
    lua_pushcfunction(L_, luaopen_cjson);
    lua_setfield(L_, -2, "cjson");
    lua_settop(L_, 0);
    Run("cjson = require('cjson')");
    std::string document = GameDocument().Build();
    // Lua makes its own copy of the bytes, so the local string may go when the constructor ends.
    lua_pushlstring(L_, document.data(), document.size());
    lua_setglobal(L_, "document");
    // Each encoder gets the tables of its own module's decode: the same shape, with each
    // module's own null.
    Run("rapidjson_value = rapidjson.decode(document); cjson_value = cjson.decode(document)");
  }
  ~JsonState() { lua_close(L_); }

  lua_State* get() const { return L_; }

  // Runs setup code. An error in compiling or running the chunk leaves its message on top of the
  // stack; it is printed and the program aborts, since no benchmark could give a meaningful result
  // afterwards.
  void Run(const char* chunk) {
    if (luaL_dostring(L_, chunk) != LUA_OK) {
      std::fprintf(stderr, "%s\n", lua_tostring(L_, -1));
      std::abort();
    }
  }

 private:
  lua_State* L_;
};

// The four JSON benchmarks share one state, so the document is built and decoded into the
// encoders' tables just once, before their loops.
JsonState& Json() {
  static JsonState state;
  return state;
}

// Calls module.function(global) once per iteration.
void CallEach(benchmark::State& bench, lua_State* L, const char* module, const char* function,
              const char* argument) {
  lua_getglobal(L, module);
  lua_getfield(L, -1, function);
  // The module, the function and the argument stay at stack places 1, 2 and 3 through the loop, so
  // the global and field lookups are not timed.
  const int callee = lua_gettop(L);
  lua_getglobal(L, argument);
  const int input = lua_gettop(L);
  for (auto _ : bench) {
    lua_pushvalue(L, callee);
    lua_pushvalue(L, input);
    // The call is unprotected: a Lua error would end the process through Lua's panic handler,
    // while a nil result is reported as a failed benchmark.
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1)) bench.SkipWithError("the call failed");
    // Removes the result, so each iteration starts at the same stack depth.
    lua_pop(L, 1);
  }
  lua_settop(L, 0);
  // Encoding counts the size of the source document too, not the length of the encoder's output,
  // so both encoders are rated on the same byte count.
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * kDocumentBytes));
}

void BM_RapidJsonDecode(benchmark::State& bench) {
  CallEach(bench, Json().get(), "rapidjson", "decode", "document");
}
void BM_CjsonDecode(benchmark::State& bench) {
  CallEach(bench, Json().get(), "cjson", "decode", "document");
}
void BM_RapidJsonEncode(benchmark::State& bench) {
  CallEach(bench, Json().get(), "rapidjson", "encode", "rapidjson_value");
}
void BM_CjsonEncode(benchmark::State& bench) {
  CallEach(bench, Json().get(), "cjson", "encode", "cjson_value");
}

BENCHMARK(BM_RapidJsonDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjsonDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjsonEncode)->Unit(benchmark::kMillisecond);

// A player snapshot: scalars, a nested message, repeated messages with repeated fields inside.
constexpr const char* kSnapshotFile = R"pb(
  name: "bench_snapshot.proto"
  package: "bench"
  syntax: "proto3"
  message_type {
    name: "Vector3"
    field { name: "x" number: 1 type: TYPE_FLOAT label: LABEL_OPTIONAL }
    field { name: "y" number: 2 type: TYPE_FLOAT label: LABEL_OPTIONAL }
    field { name: "z" number: 3 type: TYPE_FLOAT label: LABEL_OPTIONAL }
  }
  message_type {
    name: "Item"
    field { name: "id" number: 1 type: TYPE_INT32 label: LABEL_OPTIONAL }
    field { name: "name" number: 2 type: TYPE_STRING label: LABEL_OPTIONAL }
    field { name: "count" number: 3 type: TYPE_UINT32 label: LABEL_OPTIONAL }
    field { name: "price" number: 4 type: TYPE_DOUBLE label: LABEL_OPTIONAL }
    field { name: "tags" number: 5 type: TYPE_INT32 label: LABEL_REPEATED }
    field {
      name: "origin"
      number: 6
      type: TYPE_MESSAGE
      type_name: ".bench.Vector3"
      label: LABEL_OPTIONAL
    }
  }
  message_type {
    name: "Snapshot"
    field { name: "uid" number: 1 type: TYPE_INT64 label: LABEL_OPTIONAL }
    field { name: "nickname" number: 2 type: TYPE_STRING label: LABEL_OPTIONAL }
    field { name: "level" number: 3 type: TYPE_INT32 label: LABEL_OPTIONAL }
    field {
      name: "position"
      number: 4
      type: TYPE_MESSAGE
      type_name: ".bench.Vector3"
      label: LABEL_OPTIONAL
    }
    field {
      name: "items"
      number: 5
      type: TYPE_MESSAGE
      type_name: ".bench.Item"
      label: LABEL_REPEATED
    }
    field { name: "friends" number: 6 type: TYPE_INT64 label: LABEL_REPEATED }
  }
)pb";

// Runs after pb.load, since encoding needs the message types. The tables snapshot and
// snapshot_bytes are globals because PbCallEach and the constructor fetch them by name; a failed
// encode raises an error through assert. The count field runs from 1 to 99: i = 98 gives 99, i =
// 99 gives 1.
constexpr const char* kSnapshotTable = R"(
  local items = {}
  for i = 1, 200 do
    items[i] = {id = i, name = "item \u{6728}" .. i, count = i % 99 + 1, price = i * 1.25,
                tags = {i % 7, i % 11, i % 13}, origin = {x = i, y = -i, z = 0.5}}
  end
  local friends = {}
  for i = 1, 50 do friends[i] = 100000000 + i * 7919 end
  snapshot = {uid = 1234567890123, nickname = "\u{73a9}\u{5bb6}", level = 60,
              position = {x = 1.5, y = 2.5, z = -3.25}, items = items, friends = friends}
  snapshot_bytes = assert(pb.encode("bench.Snapshot", snapshot))
)";

// The Lua side (pb module with the snapshot loaded) and the C++ side (a pool of the same file).
class PbBench {
 public:
  // Loads one schema into both sides: as a descriptor file into pool_, and as a serialised
  // descriptor set into the pb module. The snapshot is then encoded once in Lua, and those bytes
  // serve as input to both parsers.
  PbBench() : L_(luaL_newstate()), factory_(&pool_) {
    protobuf::FileDescriptorSet set;
    if (!protobuf::TextFormat::ParseFromString(kSnapshotFile, set.add_file())) std::abort();
    pool_.BuildFile(set.file(0));
    descriptor_ = pool_.FindMessageTypeByName("bench.Snapshot");
    luaL_openlibs(L_);
    luaL_requiref(L_, "pb", lua::OpenPb, 1);
    // The module is on top of the stack after luaL_requiref, so its load function is read from
    // there.
    lua_getfield(L_, -1, "load");
    std::string bytes = set.SerializeAsString();
    lua_pushlstring(L_, bytes.data(), bytes.size());
    lua_call(L_, 1, 1);
    if (!lua_toboolean(L_, -1) || luaL_dostring(L_, kSnapshotTable) != LUA_OK) std::abort();
    lua_settop(L_, 0);
    lua_getglobal(L_, "snapshot_bytes");
    // The length comes from lua_rawlen because encoded bytes may contain zeros. The copy is made
    // before the pop, after which the stack no longer holds the string.
    bytes_.assign(lua_tostring(L_, -1), lua_rawlen(L_, -1));
    lua_pop(L_, 1);
  }
  ~PbBench() { lua_close(L_); }

  lua_State* get() const { return L_; }
  const std::string& bytes() const { return bytes_; }
  // The factory keeps the prototype, while the message made by New belongs to the caller, who must
  // let it go before the factory is destroyed.
  std::unique_ptr<protobuf::Message> NewMessage() {
    return std::unique_ptr<protobuf::Message>(factory_.GetPrototype(descriptor_)->New());
  }

 private:
  lua_State* L_;
  // pool_ is declared before factory_, so it is ready when the factory takes its address and is
  // destroyed after it. descriptor_ points into the pool.
  protobuf::DescriptorPool pool_;
  protobuf::DynamicMessageFactory factory_;
  const protobuf::Descriptor* descriptor_ = nullptr;
  std::string bytes_;
};

PbBench& Pb() {
  static PbBench state;
  return state;
}

// Calls pb.function("bench.Snapshot", global) once per iteration.
void PbCallEach(benchmark::State& bench, const char* function, const char* argument) {
  lua_State* L = Pb().get();
  lua_getglobal(L, "pb");
  lua_getfield(L, -1, function);
  // As in CallEach, the function and the argument stay on the stack. The type name is pushed anew
  // in each iteration, so that push is part of the measured call.
  const int callee = lua_gettop(L);
  lua_getglobal(L, argument);
  const int input = lua_gettop(L);
  for (auto _ : bench) {
    lua_pushvalue(L, callee);
    lua_pushliteral(L, "bench.Snapshot");
    lua_pushvalue(L, input);
    lua_call(L, 2, 1);
    if (lua_isnil(L, -1)) bench.SkipWithError("the call failed");
    lua_pop(L, 1);
  }
  lua_settop(L, 0);
}

void BM_PbEncode(benchmark::State& bench) {
  PbCallEach(bench, "encode", "snapshot");
}
void BM_PbDecode(benchmark::State& bench) {
  PbCallEach(bench, "decode", "snapshot_bytes");
}

void BM_DynamicMessageSerialize(benchmark::State& bench) {
  std::unique_ptr<protobuf::Message> message = Pb().NewMessage();
  // The message is filled from the bytes the pb module produced, so both encoders work on the same
  // content; it also stops the run if libprotobuf cannot parse them.
  if (!message->ParseFromString(Pb().bytes())) std::abort();
  for (auto _ : bench) {
    // A fresh string per iteration, so its allocation is timed, as pb.encode also has to produce a
    // new Lua string per call.
    std::string bytes;
    message->SerializeToString(&bytes);
    benchmark::DoNotOptimize(bytes);
  }
}

// A fresh message per parse, as pb.decode makes one per call.
void BM_DynamicMessageParse(benchmark::State& bench) {
  for (auto _ : bench) {
    // Creating and destroying the message both fall inside the timed loop.
    std::unique_ptr<protobuf::Message> message = Pb().NewMessage();
    if (!message->ParseFromString(Pb().bytes())) bench.SkipWithError("the parse failed");
    benchmark::DoNotOptimize(message.get());
  }
}

BENCHMARK(BM_PbEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DynamicMessageSerialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PbDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DynamicMessageParse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Each module stands first in its pair and its reference second. The names must match the
  // registered functions exactly.
  return bench::RunWithRatios(argc, argv,
                              {{"BM_RapidJsonDecode", "BM_CjsonDecode"},
                               {"BM_RapidJsonEncode", "BM_CjsonEncode"},
                               {"BM_PbEncode", "BM_DynamicMessageSerialize"},
                               {"BM_PbDecode", "BM_DynamicMessageParse"}});
}
