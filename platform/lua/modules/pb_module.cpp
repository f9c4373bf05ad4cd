#include "platform/lua/modules/pb_module.h"

#include <google/protobuf/arena.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/common.h>
#include <google/protobuf/unknown_field_set.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/lua/modules/lua_owned.h"

namespace lua {
namespace {

namespace protobuf = google::protobuf;
using protobuf::Descriptor;
using protobuf::FieldDescriptor;
using protobuf::FileDescriptor;
using protobuf::Message;
using protobuf::Reflection;

// Every function of the module holds the state of its Lua state as upvalue 1.
constexpr int kStateUpvalue = 1;

// The extensions in a pool, by the message they extend.
using ExtensionIndex = std::unordered_map<const Descriptor*, std::vector<const FieldDescriptor*>>;

// The descriptors and message prototypes of one Lua state's module. The pool is declared first:
// the index refers to its descriptors, the factory to the pool and its prototypes to the
// descriptors.
struct PbState {
  protobuf::DescriptorPool pool;
  ExtensionIndex extensions;
  protobuf::DynamicMessageFactory factory{&pool};
};

PbState& StateOf(lua_State* L) {
  return *static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(kStateUpvalue)));
}

int PushFailure(lua_State* L, const std::string& message) {
  lua_pushnil(L);
  lua_pushlstring(L, message.data(), message.size());
  return 2;
}

bool IsProto3(const FileDescriptor* file) {
  return file->syntax() == FileDescriptor::SYNTAX_PROTO3;
}

const Descriptor* FindMessage(PbState& state, std::string_view name) {
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return state.pool.FindMessageTypeByName(std::string(name));
}

// ---- load ----

class LoadErrors : public protobuf::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const Message*,
                ErrorLocation, const std::string& message) override {
    if (!first.empty()) return;
    first = filename + ": " + (element.empty() ? "" : element + ": ") + message;
  }
  std::string first;
};

void IndexExtension(ExtensionIndex& index, const FieldDescriptor* extension) {
  index[extension->containing_type()].push_back(extension);
}

// The extensions declared in a message and in the messages inside it.
void IndexExtensions(ExtensionIndex& index, const Descriptor* scope) {
  for (int i = 0; i < scope->extension_count(); ++i) IndexExtension(index, scope->extension(i));
  for (int i = 0; i < scope->nested_type_count(); ++i) {
    IndexExtensions(index, scope->nested_type(i));
  }
}

void IndexExtensions(ExtensionIndex& index, const FileDescriptor* file) {
  for (int i = 0; i < file->extension_count(); ++i) IndexExtension(index, file->extension(i));
  for (int i = 0; i < file->message_type_count(); ++i) {
    IndexExtensions(index, file->message_type(i));
  }
}

// Adds a descriptor set's files to the pool, each after the files it imports, since a set need
// not list them in that order, and indexes the extensions of the files new to the pool.
class FileSetLoader {
 public:
  FileSetLoader(PbState& state, const protobuf::FileDescriptorSet& set)
      : pool_(state.pool), extensions_(state.extensions) {
    for (const auto& file : set.file()) files_.emplace(file.name(), &file);
  }

  // Empty on success, else the first error.
  std::string LoadAll() {
    for (const auto& [name, file] : files_) {
      if (!Build(*file)) return error_;
    }
    return {};
  }

 private:
  bool Build(const protobuf::FileDescriptorProto& file) {
    if (built_.count(file.name()) != 0) return true;
    if (!inProgress_.insert(file.name()).second) {
      error_ = file.name() + ": imports itself through its dependencies";
      return false;
    }
    for (const std::string& dependency : file.dependency()) {
      auto found = files_.find(dependency);
      if (found != files_.end() && !Build(*found->second)) return false;
    }
    LoadErrors errors;
    const bool known = pool_.FindFileByName(file.name()) != nullptr;
    // A file already in the pool with the same contents is returned as it is.
    const FileDescriptor* built = pool_.BuildFileCollectingErrors(file, &errors);
    if (built == nullptr) {
      error_ = errors.first.empty() ? file.name() + ": cannot be added" : errors.first;
      return false;
    }
    if (!known) IndexExtensions(extensions_, built);
    inProgress_.erase(file.name());
    built_.insert(file.name());
    return true;
  }

  protobuf::DescriptorPool& pool_;
  ExtensionIndex& extensions_;
  std::map<std::string, const protobuf::FileDescriptorProto*> files_;
  std::set<std::string> inProgress_;
  std::set<std::string> built_;
  std::string error_;
};

std::string LoadFileSet(PbState& state, const char* bytes, size_t length) {
  if (length > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return "descriptor set larger than 2 GiB";
  }
  protobuf::FileDescriptorSet set;
  if (!set.ParseFromArray(bytes, static_cast<int>(length))) {
    return "bytes are not a serialised google.protobuf.FileDescriptorSet";
  }
  return FileSetLoader(state, set).LoadAll();
}

int Load(lua_State* L) {
  size_t length = 0;
  const char* bytes = luaL_checklstring(L, 1, &length);
  std::string error;
  try {
    error = LoadFileSet(StateOf(L), bytes, length);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  if (!error.empty()) return PushFailure(L, "pb.load: " + error);
  lua_pushboolean(L, 1);
  return 1;
}

// ---- encode: Lua table -> message ----

// Fills a message from a Lua table through reflection. Reads the Lua values without converting
// them in place and without allocating, so no Lua error can interrupt it. A failure leaves its
// reason and the path to the offending field, grown as the failure unwinds.
class MessageFiller {
 public:
  MessageFiller(lua_State* L, protobuf::MessageFactory& factory) : L_(L), factory_(factory) {}

  // depth counts the messages around this one: 0 for the outermost.
  bool Fill(int index, Message* message, int depth) {
    if (depth > kPbMaxNesting) return TooDeep();
    // Room for a key, a value and an element of a repeated field.
    if (!lua_checkstack(L_, 4)) return Fail("out of Lua stack");
    const Descriptor* descriptor = message->GetDescriptor();
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      if (!Field(message, descriptor, depth)) {
        lua_pop(L_, 2);
        return false;
      }
      lua_pop(L_, 1);
    }
    return true;
  }

  std::string Failure() const {
    return "pb.encode: " + (path_.empty() ? reason_ : "field '" + path_ + "': " + reason_);
  }

 private:
  bool Fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  bool TooDeep() {
    return Fail("messages nested deeper than " + std::to_string(kPbMaxNesting) + " levels");
  }

  void Prefix(const std::string& segment) {
    if (!path_.empty() && path_.front() != '[') path_.insert(0, ".");
    path_.insert(0, segment);
  }

  std::string LuaType(int index) const { return luaL_typename(L_, index); }

  // The key at -2 names a field of descriptor, or by its full name an extension of it; the value
  // at -1 is its value.
  bool Field(Message* message, const Descriptor* descriptor, int depth) {
    if (lua_type(L_, -2) != LUA_TSTRING) {
      return Fail("message '" + descriptor->full_name() + "' has a key of type " + LuaType(-2) +
                  "; field names are strings");
    }
    std::string name = lua_tostring(L_, -2);
    const FieldDescriptor* field = descriptor->FindFieldByName(name);
    if (field == nullptr) field = Extension(descriptor, name);
    bool stored = field != nullptr
                      ? Store(message, field, lua_absindex(L_, -1), depth)
                      : Fail("no such field in message '" + descriptor->full_name() + "'");
    // Extensions in parentheses, as libprotobuf names them among missing required fields.
    if (!stored) Prefix(field != nullptr && field->is_extension() ? "(" + name + ")" : name);
    return stored;
  }

  static const FieldDescriptor* Extension(const Descriptor* descriptor, const std::string& name) {
    if (descriptor->extension_range_count() == 0) return nullptr;
    const FieldDescriptor* extension = descriptor->file()->pool()->FindExtensionByName(name);
    return extension != nullptr && extension->containing_type() == descriptor ? extension : nullptr;
  }

  bool Store(Message* message, const FieldDescriptor* field, int value, int depth) {
    if (field->is_map()) return Map(message, field, value, depth);
    if (field->is_repeated()) return Repeated(message, field, value, depth);
    if (!OneofFree(*message, field)) return false;
    return Put(message, field, value, depth);
  }

  // Two members of one oneof in the same table would silently keep only the later one.
  bool OneofFree(const Message& message, const FieldDescriptor* field) {
    const protobuf::OneofDescriptor* oneof = field->real_containing_oneof();
    if (oneof == nullptr) return true;
    const Reflection* reflection = message.GetReflection();
    const FieldDescriptor* set = reflection->GetOneofFieldDescriptor(message, oneof);
    if (set == nullptr || set == field) return true;
    return Fail("oneof '" + oneof->name() + "' already holds field '" + set->name() + "'");
  }

  bool Repeated(Message* message, const FieldDescriptor* field, int value, int depth) {
    if (!lua_istable(L_, value))
      return Fail("expected a table (a sequence), got " + LuaType(value));
    const lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L_, value));
    for (lua_Integer i = 1; i <= length; ++i) {
      lua_rawgeti(L_, value, i);
      bool stored = !lua_isnil(L_, -1) ? Put(message, field, lua_gettop(L_), depth)
                                       : Fail("hole in the sequence");
      lua_pop(L_, 1);
      if (!stored) {
        Prefix(std::string("[") + std::to_string(i) + "]");
        return false;
      }
    }
    return true;
  }

  bool Map(Message* message, const FieldDescriptor* field, int value, int depth) {
    if (!lua_istable(L_, value)) return Fail("expected a table (a map), got " + LuaType(value));
    lua_pushnil(L_);
    while (lua_next(L_, value) != 0) {
      const int top = lua_gettop(L_);
      // Each entry is a message of its own on the wire, a level below this one.
      bool stored = depth < kPbMaxNesting ? Entry(message, field, top, depth + 1) : TooDeep();
      if (!stored) {
        Prefix(std::string("[") + KeyText(top - 1) + "]");
        lua_pop(L_, 2);
        return false;
      }
      lua_pop(L_, 1);
    }
    return true;
  }

  // Adds an entry of the map field from the key at top - 1 and the value at top.
  bool Entry(Message* message, const FieldDescriptor* field, int top, int depth) {
    Message* entry = message->GetReflection()->AddMessage(message, field, &factory_);
    const Descriptor* type = field->message_type();
    return Put(entry, type->map_key(), top - 1, depth) && Put(entry, type->map_value(), top, depth);
  }

  std::string KeyText(int index) const {
    if (lua_type(L_, index) == LUA_TSTRING)
      return "\"" + std::string(lua_tostring(L_, index)) + "\"";
    if (lua_isinteger(L_, index)) return std::to_string(lua_tointeger(L_, index));
    return "<" + LuaType(index) + ">";
  }

  // Sets a singular field or appends to a repeated one, from the Lua value at index.
  bool Put(Message* message, const FieldDescriptor* field, int index, int depth) {
    const Reflection* reflection = message->GetReflection();
    const bool add = field->is_repeated();
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32: {
        lua_Integer v = 0;
        if (!Integer(index, std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<int32_t>::max(), "int32", &v)) {
          return false;
        }
        add ? reflection->AddInt32(message, field, static_cast<int32_t>(v))
            : reflection->SetInt32(message, field, static_cast<int32_t>(v));
        return true;
      }
      case FieldDescriptor::CPPTYPE_UINT32: {
        lua_Integer v = 0;
        if (!Integer(index, 0, std::numeric_limits<uint32_t>::max(), "uint32", &v)) return false;
        add ? reflection->AddUInt32(message, field, static_cast<uint32_t>(v))
            : reflection->SetUInt32(message, field, static_cast<uint32_t>(v));
        return true;
      }
      case FieldDescriptor::CPPTYPE_INT64: {
        lua_Integer v = 0;
        if (!AnyInteger(index, &v)) return false;
        add ? reflection->AddInt64(message, field, v) : reflection->SetInt64(message, field, v);
        return true;
      }
      case FieldDescriptor::CPPTYPE_UINT64: {
        // Lua integers are signed: values above 2^63 - 1 travel as their wrapped negative.
        lua_Integer v = 0;
        if (!AnyInteger(index, &v)) return false;
        add ? reflection->AddUInt64(message, field, static_cast<uint64_t>(v))
            : reflection->SetUInt64(message, field, static_cast<uint64_t>(v));
        return true;
      }
      case FieldDescriptor::CPPTYPE_DOUBLE:
      case FieldDescriptor::CPPTYPE_FLOAT: {
        if (lua_type(L_, index) != LUA_TNUMBER)
          return Fail("expected a number, got " + LuaType(index));
        double v = lua_tonumber(L_, index);
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_FLOAT) {
          if (!FitsFloat(v)) return Fail("number " + NumberText(v) + " out of range for float");
          add ? reflection->AddFloat(message, field, static_cast<float>(v))
              : reflection->SetFloat(message, field, static_cast<float>(v));
        } else {
          add ? reflection->AddDouble(message, field, v) : reflection->SetDouble(message, field, v);
        }
        return true;
      }
      case FieldDescriptor::CPPTYPE_BOOL: {
        if (!lua_isboolean(L_, index)) return Fail("expected a boolean, got " + LuaType(index));
        bool v = lua_toboolean(L_, index) != 0;
        add ? reflection->AddBool(message, field, v) : reflection->SetBool(message, field, v);
        return true;
      }
      case FieldDescriptor::CPPTYPE_STRING:
        return String(message, field, index);
      case FieldDescriptor::CPPTYPE_ENUM:
        return Enum(message, field, index);
      case FieldDescriptor::CPPTYPE_MESSAGE: {
        if (!lua_istable(L_, index)) return Fail("expected a table, got " + LuaType(index));
        Message* child = add ? reflection->AddMessage(message, field, &factory_)
                             : reflection->MutableMessage(message, field, &factory_);
        return Fill(lua_absindex(L_, index), child, depth + 1);
      }
    }
    return Fail("unsupported field type");
  }

  // Infinities and NaN stand for themselves; a finite number that would round to an infinity
  // is out of range, as an integer too large for its field is.
  static bool FitsFloat(double v) {
    // The least magnitude that rounds to infinity: halfway between the largest float and 2^128.
    constexpr double kFloatOverflow = 0x1.ffffffp127;
    return !std::isfinite(v) || std::fabs(v) < kFloatOverflow;
  }

  static std::string NumberText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, LUA_NUMBER_FMT, v);
    return text;
  }

  bool AnyInteger(int index, lua_Integer* out) {
    if (lua_type(L_, index) != LUA_TNUMBER)
      return Fail("expected an integer, got " + LuaType(index));
    int exact = 0;
    *out = lua_tointegerx(L_, index, &exact);
    if (!exact) return Fail("expected an integer, got a number with a fraction or out of range");
    return true;
  }

  bool Integer(int index, lua_Integer low, lua_Integer high, const char* kind, lua_Integer* out) {
    if (!AnyInteger(index, out)) return false;
    if (*out < low || *out > high) {
      return Fail("integer " + std::to_string(*out) + " out of range for " + kind);
    }
    return true;
  }

  bool String(Message* message, const FieldDescriptor* field, int index) {
    if (lua_type(L_, index) != LUA_TSTRING) return Fail("expected a string, got " + LuaType(index));
    size_t length = 0;
    const char* text = lua_tolstring(L_, index, &length);
    if (length > static_cast<size_t>(std::numeric_limits<int>::max())) {
      return Fail("string larger than 2 GiB");
    }
    // proto3 strings must be UTF-8: the parser rejects them otherwise, so decode would fail later.
    if (field->type() == FieldDescriptor::TYPE_STRING && IsProto3(field->file()) &&
        !protobuf::internal::IsStructurallyValidUTF8(text, static_cast<int>(length))) {
      return Fail("string is not valid UTF-8 (use a bytes field for binary data)");
    }
    const Reflection* reflection = message->GetReflection();
    std::string value(text, length);
    field->is_repeated() ? reflection->AddString(message, field, std::move(value))
                         : reflection->SetString(message, field, std::move(value));
    return true;
  }

  // Enums take their number or the name of a value. proto2 enums are closed: only their values.
  bool Enum(Message* message, const FieldDescriptor* field, int index) {
    const protobuf::EnumDescriptor* type = field->enum_type();
    int number = 0;
    if (lua_type(L_, index) == LUA_TSTRING) {
      const protobuf::EnumValueDescriptor* named = type->FindValueByName(lua_tostring(L_, index));
      if (named == nullptr) {
        return Fail("no value '" + std::string(lua_tostring(L_, index)) + "' in enum '" +
                    type->full_name() + "'");
      }
      number = named->number();
    } else {
      lua_Integer v = 0;
      if (!Integer(index, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                   "an enum", &v)) {
        return false;
      }
      number = static_cast<int>(v);
      if (!IsProto3(type->file()) && type->FindValueByNumber(number) == nullptr) {
        return Fail("no value " + std::to_string(number) + " in enum '" + type->full_name() + "'");
      }
    }
    const Reflection* reflection = message->GetReflection();
    field->is_repeated() ? reflection->AddEnumValue(message, field, number)
                         : reflection->SetEnumValue(message, field, number);
    return true;
  }

  lua_State* L_;
  protobuf::MessageFactory& factory_;
  std::string reason_;
  std::string path_;
};

// Working state of one encode or decode call, owned by a userdata on the stack. The message and
// its sub-messages live on the arena: one block freed at once instead of one allocation each.
struct MessageWork {
  protobuf::Arena arena;
  Message* message = nullptr;
  std::string bytes;
};

int Encode(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  PbState& state = StateOf(L);
  const Descriptor* descriptor = FindMessage(state, name);
  if (descriptor == nullptr) {
    return PushFailure(L, "pb.encode: unknown message type '" + std::string(name) + "'");
  }
  MessageWork* work = NewLuaOwned<MessageWork>(L, "pb.MessageWork");
  std::string error;
  try {
    work->message = state.factory.GetPrototype(descriptor)->New(&work->arena);
    MessageFiller filler(L, state.factory);
    if (!filler.Fill(2, work->message, 0)) {
      error = filler.Failure();
    } else if (!work->message->IsInitialized()) {
      error = "pb.encode: missing required fields: " + work->message->InitializationErrorString();
    } else if (!work->message->SerializePartialToString(&work->bytes)) {
      error = "pb.encode: message larger than 2 GiB";
    }
  } catch (const std::bad_alloc&) {
    error = "pb.encode: out of memory";
  }
  if (!error.empty()) return PushFailure(L, error);
  lua_pushlstring(L, work->bytes.data(), work->bytes.size());
  return 1;
}

// ---- decode: message -> Lua table ----

// Builds a Lua table of a parsed message: the fields present (for proto3 scalars without
// presence, the ones not at their default), and every repeated and map field, empty or not.
// Extensions known to the pool count as fields, keyed by their full name.
class TableMaker {
 public:
  // Nothing in these frames owns memory: a Lua memory error unwinds them without destructors.
  TableMaker(lua_State* L, const ExtensionIndex& extensions, std::string& scratch)
      : L_(L), extensions_(extensions), scratch_(scratch) {}

  bool Push(const Message& message) {
    // Room for the table, a key and a value; the parser's recursion limit bounds the nesting.
    if (!lua_checkstack(L_, 4)) return false;
    const Descriptor* descriptor = message.GetDescriptor();
    lua_createtable(L_, 0, descriptor->field_count());
    for (int i = 0; i < descriptor->field_count(); ++i) {
      const FieldDescriptor* field = descriptor->field(i);
      if (!Field(message, field, field->name())) return false;
    }
    const auto extensions = extensions_.find(descriptor);
    if (extensions == extensions_.end()) return true;
    for (const FieldDescriptor* extension : extensions->second) {
      if (!Field(message, extension, extension->full_name())) return false;
    }
    return true;
  }

 private:
  // Sets the field in the table on top when decode gives it.
  bool Field(const Message& message, const FieldDescriptor* field, const std::string& key) {
    if (field->is_map()) {
      if (!Map(message, field)) return false;
    } else if (field->is_repeated()) {
      if (!Repeated(message, field)) return false;
    } else if (message.GetReflection()->HasField(message, field)) {
      if (!Value(message, field, -1)) return false;
    } else {
      return true;
    }
    lua_setfield(L_, -2, key.c_str());
    return true;
  }

  bool Repeated(const Message& message, const FieldDescriptor* field) {
    const int size = message.GetReflection()->FieldSize(message, field);
    lua_createtable(L_, size, 0);
    for (int i = 0; i < size; ++i) {
      if (!Value(message, field, i)) return false;
      lua_rawseti(L_, -2, i + 1);
    }
    return true;
  }

  // Map entries come through the repeated view of the map; the parser kept the last of
  // duplicate keys.
  bool Map(const Message& message, const FieldDescriptor* field) {
    const Reflection* reflection = message.GetReflection();
    const int size = reflection->FieldSize(message, field);
    const FieldDescriptor* keyField = field->message_type()->map_key();
    const FieldDescriptor* valueField = field->message_type()->map_value();
    lua_createtable(L_, 0, size);
    for (int i = 0; i < size; ++i) {
      const Message& entry = reflection->GetRepeatedMessage(message, field, i);
      if (HasUndeclaredValue(entry, valueField)) continue;
      if (!Value(entry, keyField, -1) || !Value(entry, valueField, -1)) return false;
      lua_rawset(L_, -3);
    }
    return true;
  }

  // The parser keeps a proto2 enum number the enum does not declare among the entry's unknown
  // fields and leaves the value at its default; generated code drops such an entry from the map.
  static bool HasUndeclaredValue(const Message& entry, const FieldDescriptor* valueField) {
    if (valueField->cpp_type() != FieldDescriptor::CPPTYPE_ENUM ||
        IsProto3(valueField->enum_type()->file())) {
      return false;
    }
    const protobuf::UnknownFieldSet& unknown = entry.GetReflection()->GetUnknownFields(entry);
    for (int i = 0; i < unknown.field_count(); ++i) {
      if (unknown.field(i).number() == valueField->number() &&
          unknown.field(i).type() == protobuf::UnknownField::TYPE_VARINT) {
        return true;
      }
    }
    return false;
  }

  // Pushes a singular field (element -1) or one element of a repeated field.
  bool Value(const Message& message, const FieldDescriptor* field, int element) {
    const Reflection* r = message.GetReflection();
    const bool one = element < 0;
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        lua_pushinteger(
            L_, one ? r->GetInt32(message, field) : r->GetRepeatedInt32(message, field, element));
        return true;
      case FieldDescriptor::CPPTYPE_UINT32:
        lua_pushinteger(
            L_, one ? r->GetUInt32(message, field) : r->GetRepeatedUInt32(message, field, element));
        return true;
      case FieldDescriptor::CPPTYPE_INT64:
        lua_pushinteger(
            L_, one ? r->GetInt64(message, field) : r->GetRepeatedInt64(message, field, element));
        return true;
      case FieldDescriptor::CPPTYPE_UINT64:
        lua_pushinteger(
            L_, static_cast<lua_Integer>(one ? r->GetUInt64(message, field)
                                             : r->GetRepeatedUInt64(message, field, element)));
        return true;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        lua_pushnumber(
            L_, one ? r->GetDouble(message, field) : r->GetRepeatedDouble(message, field, element));
        return true;
      case FieldDescriptor::CPPTYPE_FLOAT:
        lua_pushnumber(
            L_, one ? r->GetFloat(message, field) : r->GetRepeatedFloat(message, field, element));
        return true;
      case FieldDescriptor::CPPTYPE_BOOL:
        lua_pushboolean(
            L_, one ? r->GetBool(message, field) : r->GetRepeatedBool(message, field, element));
        return true;
      case FieldDescriptor::CPPTYPE_ENUM:
        lua_pushinteger(L_, one ? r->GetEnumValue(message, field)
                                : r->GetRepeatedEnumValue(message, field, element));
        return true;
      case FieldDescriptor::CPPTYPE_STRING: {
        const std::string& text =
            one ? r->GetStringReference(message, field, &scratch_)
                : r->GetRepeatedStringReference(message, field, element, &scratch_);
        lua_pushlstring(L_, text.data(), text.size());
        return true;
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
        return Push(one ? r->GetMessage(message, field)
                        : r->GetRepeatedMessage(message, field, element));
    }
    return false;
  }

  lua_State* L_;
  const ExtensionIndex& extensions_;
  std::string& scratch_;
};

int Decode(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  size_t length = 0;
  const char* bytes = luaL_checklstring(L, 2, &length);
  lua_settop(L, 2);
  PbState& state = StateOf(L);
  const Descriptor* descriptor = FindMessage(state, name);
  if (descriptor == nullptr) {
    return PushFailure(L, "pb.decode: unknown message type '" + std::string(name) + "'");
  }
  if (length > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return PushFailure(L, "pb.decode: input larger than 2 GiB");
  }
  MessageWork* work = NewLuaOwned<MessageWork>(L, "pb.MessageWork");
  std::string error;
  try {
    work->message = state.factory.GetPrototype(descriptor)->New(&work->arena);
    protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes),
                                         static_cast<int>(length));
    // The parser counts the messages inside the outermost one, as the limit does.
    input.SetRecursionLimit(kPbMaxNesting);
    // An end-group tag stops the parser early; only a parse that ate every byte counts.
    if (!work->message->MergePartialFromCodedStream(&input) || !input.ConsumedEntireMessage()) {
      error = "pb.decode: bytes are not a valid '" + descriptor->full_name() +
              "' (truncated, malformed or nested deeper than " + std::to_string(kPbMaxNesting) +
              " levels)";
    } else if (!work->message->IsInitialized()) {
      error = "pb.decode: missing required fields: " + work->message->InitializationErrorString();
    }
  } catch (const std::bad_alloc&) {
    error = "pb.decode: out of memory";
  }
  if (!error.empty()) return PushFailure(L, error);
  if (!TableMaker(L, state.extensions, work->bytes).Push(*work->message)) {
    lua_settop(L, 3);
    return PushFailure(L, "pb.decode: out of Lua stack");
  }
  return 1;
}

}  // namespace

int OpenPb(lua_State* L) {
  NewLuaOwned<PbState>(L, "pb.State");
  const luaL_Reg functions[] = {
      {"load", Load}, {"encode", Encode}, {"decode", Decode}, {nullptr, nullptr}};
  lua_createtable(L, 0, 3);
  lua_insert(L, -2);
  luaL_setfuncs(L, functions, 1);
  return 1;
}

}  // namespace lua
