#include "platform/lua/modules/rapidjson_module.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/lua/modules/lua_owned.h"

namespace lua {
namespace {

// The address of this byte is the value of rapidjson.null: a light userdata compares equal to
// itself in every state and costs no allocation per decoded null.
const char kNullSentinel = 0;

void* NullSentinel() {
  return const_cast<char*>(&kNullSentinel);
}

// Upvalues of decode, array and object: the shared metatables that mark a table's JSON kind.
constexpr int kArrayMarkerUpvalue = 1;
constexpr int kObjectMarkerUpvalue = 2;

// The metatable field that marks a table; any metatable may carry it.
constexpr const char* kKindField = "__jsontype";

// A marked array may hold holes (written as null), but not so many that a stray large index turns
// a small table into a huge text.
constexpr lua_Integer kMaxArrayHoleSlack = 16;

std::string TooDeepReason() {
  return "nesting deeper than " + std::to_string(kRapidJsonMaxDepth) + " levels";
}

void PushFailure(lua_State* L, const std::string& message) {
  lua_pushnil(L);
  lua_pushlstring(L, message.data(), message.size());
}

// SAX handler that builds Lua values straight on the stack: an open array or object sits on the
// stack with its pending key above it, and each finished value is stored into its parent at once.
class TableBuilder {
 public:
  explicit TableBuilder(lua_State* L) : L_(L) {}

  bool Null() {
    lua_pushlightuserdata(L_, NullSentinel());
    return Store();
  }
  bool Bool(bool value) {
    lua_pushboolean(L_, value);
    return Store();
  }
  // Numbers arrive as text (see Decode); these serve the handler interface only.
  bool Int(int value) { return Integer(value); }
  bool Uint(unsigned value) { return Integer(value); }
  bool Int64(int64_t value) { return Integer(value); }
  bool Uint64(uint64_t value) {
    if (value > static_cast<uint64_t>(std::numeric_limits<lua_Integer>::max())) {
      return Double(static_cast<double>(value));
    }
    return Integer(static_cast<lua_Integer>(value));
  }
  bool Double(double value) {
    lua_pushnumber(L_, value);
    return Store();
  }

  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return RawNumber(std::string_view(text, length));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    lua_pushlstring(L_, text, length);
    return Store();
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    lua_pushlstring(L_, text, length);
    return true;
  }
  bool StartObject() { return Open(false); }
  bool EndObject(rapidjson::SizeType members) { return Close(members, kObjectMarkerUpvalue); }
  bool StartArray() { return Open(true); }
  bool EndArray(rapidjson::SizeType elements) { return Close(elements, kArrayMarkerUpvalue); }

  // Why the handler stopped the parse, or empty when the text itself was at fault.
  const std::string& reason() const { return reason_; }

 private:
  struct Frame {
    bool isArray;
    lua_Integer length;
  };

  bool Integer(lua_Integer value) {
    lua_pushinteger(L_, value);
    return Store();
  }

  // Integers without fraction or exponent become Lua integers; beyond 64 bits they become the
  // nearest float, as Lua's own tonumber does.
  bool RawNumber(std::string_view text) {
    const char* end = text.data() + text.size();
    if (text.find_first_of(".eE") == std::string_view::npos) {
      int64_t integer = 0;
      if (std::from_chars(text.data(), end, integer).ec == std::errc()) return Integer(integer);
    }
    double value = 0;
    if (std::from_chars(text.data(), end, value).ec == std::errc::result_out_of_range) {
      if (DecimalMagnitude(text) >= 0) {
        reason_ = "number too large for a double";
        return false;
      }
      value = text.front() == '-' ? -0.0 : 0.0;
    }
    lua_pushnumber(L_, value);
    return Store();
  }

  // The power of ten of the number's leading digit. A number out of a double's range has
  // overflowed when it is at least 0 and underflowed to zero when it is negative.
  static int64_t DecimalMagnitude(std::string_view text) {
    constexpr int64_t kSaturation = 1'000'000'000;
    int64_t integerDigits = 0;
    int64_t digits = 0;
    int64_t firstNonZero = -1;
    bool fraction = false;
    size_t i = text.front() == '-' ? 1 : 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
      if (text[i] == '.') {
        fraction = true;
        continue;
      }
      if (firstNonZero < 0 && text[i] != '0') firstNonZero = digits;
      if (!fraction) ++integerDigits;
      ++digits;
    }
    int64_t exponent = 0;
    bool negative = false;
    for (++i; i < text.size(); ++i) {
      if (text[i] == '-') negative = true;
      if (text[i] >= '0' && text[i] <= '9') {
        exponent = std::min(kSaturation, exponent * 10 + (text[i] - '0'));
      }
    }
    return integerDigits - 1 - firstNonZero + (negative ? -exponent : exponent);
  }

  bool Open(bool isArray) {
    // Room for the table, a pending key and its value.
    if (depth_ == kRapidJsonMaxDepth || !lua_checkstack(L_, 3)) {
      reason_ = TooDeepReason();
      return false;
    }
    lua_createtable(L_, 0, 0);
    frames_[++depth_] = Frame{isArray, 0};
    return true;
  }

  // Empty containers keep their kind through a marker, so that encode writes them back the same.
  bool Close(rapidjson::SizeType count, int markerUpvalue) {
    if (count == 0) {
      lua_pushvalue(L_, lua_upvalueindex(markerUpvalue));
      lua_setmetatable(L_, -2);
    }
    --depth_;
    return Store();
  }

  bool Store() {
    if (depth_ == 0) return true;
    Frame& parent = frames_[depth_];
    if (parent.isArray) {
      lua_rawseti(L_, -2, ++parent.length);
    } else {
      lua_rawset(L_, -3);
    }
    return true;
  }

  lua_State* L_;
  int depth_ = 0;
  std::string reason_;
  std::array<Frame, kRapidJsonMaxDepth + 1> frames_;
};

// Working state of one decode call, owned by a userdata on the stack.
struct DecodeState {
  explicit DecodeState(lua_State* L) : builder(L) {}
  rapidjson::Reader reader;
  TableBuilder builder;
};

std::string DecodeFailure(std::string text, size_t offset) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return "rapidjson.decode: " + text + " at offset " + std::to_string(offset);
}

int Decode(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  lua_settop(L, 1);
  DecodeState* state = NewLuaOwned<DecodeState>(L, "rapidjson.DecodeState", L);
  const int base = lua_gettop(L);

  // Numbers come as text and are read with std::from_chars, which rounds correctly, so floats
  // read back exactly as encode wrote them.
  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag;
  rapidjson::StringStream stream(text);
  rapidjson::ParseResult result = state->reader.Parse<kFlags>(stream, state->builder);
  if (result.IsError()) {
    lua_settop(L, base);
    std::string reason = !state->builder.reason().empty()
                             ? state->builder.reason()
                             : rapidjson::GetParseError_En(result.Code());
    PushFailure(L, DecodeFailure(reason, result.Offset()));
    return 2;
  }
  // The stream ends at the first NUL byte; one outside a string would hide what follows it.
  if (stream.Tell() != length) {
    lua_settop(L, base);
    PushFailure(L, DecodeFailure("unexpected NUL byte", stream.Tell()));
    return 2;
  }
  return 1;
}

struct EncodeOptions {
  bool emptyTableAsArray = false;
};

enum class TableKind { kArray, kObject, kUnmarked };

// Walks a Lua value and feeds a RapidJSON writer. A failure leaves its reason and the path to the
// offending value; the path grows as the failure unwinds, so success pays nothing for it.
template <typename Writer>
class ValueEncoder {
 public:
  ValueEncoder(lua_State* L, Writer& writer, EncodeOptions options)
      : L_(L), writer_(writer), options_(options) {}

  bool Value(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TNIL:
        return writer_.Null();
      case LUA_TBOOLEAN:
        return writer_.Bool(lua_toboolean(L_, index) != 0);
      case LUA_TNUMBER:
        return Number(index);
      case LUA_TSTRING:
        return String(index);
      case LUA_TTABLE:
        return Table(lua_absindex(L_, index), depth + 1);
      case LUA_TLIGHTUSERDATA:
        if (lua_touserdata(L_, index) == NullSentinel()) return writer_.Null();
        return Fail("cannot encode a light userdata other than rapidjson.null");
      default:
        return Fail(std::string("cannot encode a ") + luaL_typename(L_, index));
    }
  }

  std::string Failure() const { return "rapidjson.encode: " + reason_ + " at $" + path_; }

 private:
  bool Fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  bool Number(int index) {
    if (lua_isinteger(L_, index)) return writer_.Int64(lua_tointeger(L_, index));
    double value = lua_tonumber(L_, index);
    if (!std::isfinite(value)) return Fail("cannot encode NaN or infinity");
    return writer_.Double(value);
  }

  bool String(int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L_, index, &length);
    if (!FitsJson(length)) return false;
    return writer_.String(text, static_cast<rapidjson::SizeType>(length));
  }

  bool FitsJson(size_t length) {
    if (length <= std::numeric_limits<rapidjson::SizeType>::max()) return true;
    return Fail("cannot encode a string of 4 GiB or more");
  }

  bool Table(int index, int depth) {
    if (depth > kRapidJsonMaxDepth) return Fail(TooDeepReason());
    const void* identity = lua_topointer(L_, index);
    for (const void* open : openTables_) {
      if (open == identity) return Fail("cycle: a table contains itself");
    }
    // Room for a key, its value and a metatable field.
    if (!lua_checkstack(L_, 3)) return Fail("out of Lua stack");
    openTables_.push_back(identity);
    bool written = Contents(index, depth);
    openTables_.pop_back();
    return written;
  }

  bool Contents(int index, int depth) {
    TableKind kind = Marker(index);
    if (kind == TableKind::kObject) return Object(index, depth);
    if (kind == TableKind::kArray) return MarkedArray(index, depth);

    lua_Integer count = 0;
    lua_Integer largest = 0;
    if (!PositiveIntegerKeys(index, &count, &largest)) return Object(index, depth);
    if (count == 0)
      return options_.emptyTableAsArray ? Array(index, 0, depth) : Object(index, depth);
    if (largest == count) return Array(index, count, depth);
    return Object(index, depth);
  }

  TableKind Marker(int index) {
    if (!lua_getmetatable(L_, index)) return TableKind::kUnmarked;
    lua_pushstring(L_, kKindField);
    lua_rawget(L_, -2);
    TableKind kind = TableKind::kUnmarked;
    if (lua_type(L_, -1) == LUA_TSTRING) {
      std::string_view name = lua_tostring(L_, -1);
      if (name == "array") kind = TableKind::kArray;
      if (name == "object") kind = TableKind::kObject;
    }
    lua_pop(L_, 2);
    return kind;
  }

  // True when every key is a positive integer; then count and largest describe them. Stops at the
  // first other key.
  bool PositiveIntegerKeys(int index, lua_Integer* count, lua_Integer* largest) {
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      lua_pop(L_, 1);
      if (!lua_isinteger(L_, -1) || lua_tointeger(L_, -1) <= 0) {
        lua_pop(L_, 1);
        return false;
      }
      ++*count;
      if (lua_tointeger(L_, -1) > *largest) *largest = lua_tointeger(L_, -1);
    }
    return true;
  }

  bool MarkedArray(int index, int depth) {
    lua_Integer count = 0;
    lua_Integer largest = 0;
    if (!PositiveIntegerKeys(index, &count, &largest)) {
      return Fail("a table marked as array has a key that is not a positive integer");
    }
    if (largest > 2 * count + kMaxArrayHoleSlack) {
      return Fail("a table marked as array is too sparse (index " + std::to_string(largest) +
                  " with " + std::to_string(count) + " elements)");
    }
    return Array(index, largest, depth);
  }

  bool Array(int index, lua_Integer length, int depth) {
    writer_.StartArray();
    for (lua_Integer i = 1; i <= length; ++i) {
      lua_rawgeti(L_, index, i);
      bool written = Value(-1, depth);
      lua_pop(L_, 1);
      if (!written) {
        path_.insert(0, std::string("[") + std::to_string(i) + "]");
        return false;
      }
    }
    return writer_.EndArray(static_cast<rapidjson::SizeType>(length));
  }

  bool Object(int index, int depth) {
    writer_.StartObject();
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      if (!Key() || !Value(-1, depth)) {
        path_.insert(0, KeySegment());
        lua_pop(L_, 2);
        return false;
      }
      lua_pop(L_, 1);
    }
    return writer_.EndObject();
  }

  // Writes the key at -2 without converting it in place, which would confuse lua_next.
  bool Key() {
    if (lua_type(L_, -2) == LUA_TSTRING) {
      size_t length = 0;
      const char* text = lua_tolstring(L_, -2, &length);
      if (!FitsJson(length)) return false;
      return writer_.Key(text, static_cast<rapidjson::SizeType>(length));
    }
    if (lua_isinteger(L_, -2)) {
      std::string digits = IntegerKey();
      return writer_.Key(digits.data(), static_cast<rapidjson::SizeType>(digits.size()));
    }
    const char* kind =
        lua_type(L_, -2) == LUA_TNUMBER ? "non-integer number" : luaL_typename(L_, -2);
    return Fail(std::string("cannot use a ") + kind + " as an object key");
  }

  std::string IntegerKey() { return std::to_string(static_cast<int64_t>(lua_tointeger(L_, -2))); }

  std::string KeySegment() {
    if (lua_type(L_, -2) == LUA_TSTRING) return "." + std::string(lua_tostring(L_, -2));
    if (lua_isinteger(L_, -2)) return "." + IntegerKey();
    return std::string(".<") + luaL_typename(L_, -2) + ">";
  }

  lua_State* L_;
  Writer& writer_;
  EncodeOptions options_;
  std::vector<const void*> openTables_;
  std::string reason_;
  std::string path_;
};

// Working state of one encode call, owned by a userdata on the stack.
template <typename Writer>
struct EncodeState {
  EncodeState(lua_State* L, EncodeOptions options) : writer(buffer), encoder(L, writer, options) {}
  rapidjson::StringBuffer buffer;
  Writer writer;
  ValueEncoder<Writer> encoder;
};

template <typename Writer>
int EncodeWith(lua_State* L, const char* stateName, EncodeOptions options) {
  auto* state = NewLuaOwned<EncodeState<Writer>>(L, stateName, L, options);
  if (!state->encoder.Value(1, 0)) {
    PushFailure(L, state->encoder.Failure());
    return 2;
  }
  lua_pushlstring(L, state->buffer.GetString(), state->buffer.GetSize());
  return 1;
}

bool BooleanOption(lua_State* L, int options, const char* name) {
  lua_getfield(L, options, name);
  if (!lua_isnil(L, -1) && !lua_isboolean(L, -1)) {
    luaL_error(L, "bad option '%s' to 'encode' (boolean expected, got %s)", name,
               luaL_typename(L, -1));
  }
  bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

int Encode(lua_State* L) {
  luaL_checkany(L, 1);
  EncodeOptions options;
  bool pretty = false;
  if (!lua_isnoneornil(L, 2)) {
    luaL_checktype(L, 2, LUA_TTABLE);
    options.emptyTableAsArray = BooleanOption(L, 2, "empty_table_as_array");
    pretty = BooleanOption(L, 2, "pretty");
  }
  lua_settop(L, 1);
  if (pretty) {
    return EncodeWith<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(
        L, "rapidjson.PrettyEncodeState", options);
  }
  return EncodeWith<rapidjson::Writer<rapidjson::StringBuffer>>(L, "rapidjson.EncodeState",
                                                                options);
}

// rapidjson.array([t]) / rapidjson.object([t]): marks t (or a new table) and returns it.
int Mark(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_settop(L, 0);
    lua_newtable(L);
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_setmetatable(L, 1);
  return 1;
}

void PushMarker(lua_State* L, const char* kind) {
  lua_createtable(L, 0, 1);
  lua_pushstring(L, kind);
  lua_setfield(L, -2, kKindField);
}

}  // namespace

int OpenRapidJson(lua_State* L) {
  lua_createtable(L, 0, 5);
  PushMarker(L, "array");
  PushMarker(L, "object");
  const int arrayMarker = lua_gettop(L) - 1;
  const int objectMarker = lua_gettop(L);

  lua_pushvalue(L, arrayMarker);
  lua_pushvalue(L, objectMarker);
  lua_pushcclosure(L, Decode, 2);
  lua_setfield(L, -4, "decode");

  lua_pushcfunction(L, Encode);
  lua_setfield(L, -4, "encode");

  lua_pushvalue(L, arrayMarker);
  lua_pushcclosure(L, Mark, 1);
  lua_setfield(L, -4, "array");

  lua_pushvalue(L, objectMarker);
  lua_pushcclosure(L, Mark, 1);
  lua_setfield(L, -4, "object");

  lua_pop(L, 2);
  lua_pushlightuserdata(L, NullSentinel());
  lua_setfield(L, -2, "null");
  return 1;
}

}  // namespace lua
