/*
 * Builds, reads, compares and prints dynamic values, each holding one alternative of a variant.
 * The constructors for references and functions leave the value nil when given something empty, so
 * later code need not test for an object without a target. The typed accessors fetch the stored
 * alternative and throw an Error that names both kinds on a mismatch. A reference to a host object
 * also reports whether its target still exists, asking its registered type last.
 */
#include "platform/reflect/value.h"

#include <algorithm>

#include "platform/reflect/error.h"
#include "platform/reflect/type.h"

namespace reflect {
namespace {

// A weak_ptr that was never bound to an owner is "not tracked", unlike one whose owner died.
bool IsTracked(const std::weak_ptr<void>& life) {
  const std::weak_ptr<void> untracked;
  // Compares control blocks, not objects. Two weak pointers that both lack one are equivalent, so
  // neither sorts first; an expired one still has its block and therefore counts as tracked.
  return life.owner_before(untracked) || untracked.owner_before(life);
}

// Being noreturn, it lets the accessors below end without a return statement.
[[noreturn]] void ThrowKind(std::string_view expected, const Value& got) {
  throw Error("expected " + std::string(expected) + ", got " + got.Describe());
}

}  // namespace

bool ObjectRef::IsAlive() const {
  if (pointer == nullptr) return false;
  // Must come before the type's predicates, which read the object's memory.
  if (IsTracked(life) && life.expired()) return false;
  // Without a type there are no predicates to ask, so a non-null, unexpired pointer is enough.
  return type == nullptr || type->IsAlive(pointer);
}

const Value* Map::Find(std::string_view key) const {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [key](const Entry& entry) { return entry.first == key; });
  // The pointer can go stale when Set adds a new key, since the entries live in a vector.
  return found == entries_.end() ? nullptr : &found->second;
}

void Map::Set(std::string key, Value value) {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&key](const Entry& entry) { return entry.first == key; });
  if (found != entries_.end()) {
    found->second = std::move(value);
    return;
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

Value::Value(ObjectRef ref) {
  // If skipped, data_ keeps its default alternative, which is nil.
  if (ref.pointer != nullptr) data_ = std::make_shared<const ObjectRef>(std::move(ref));
}

Value::Value(std::shared_ptr<const ObjectRef> ref) {
  // A null shared pointer and a reference to nothing both give nil.
  if (ref && ref->pointer != nullptr) data_ = std::move(ref);
}

Value::Value(Callable function) {
  // Calling an empty std::function would throw std::bad_function_call; as nil it gives the
  // library's own Error instead.
  if (function) data_ = std::move(function);
}

const ObjectRef* Value::GetObject() const {
  const auto* shared = GetSharedObject();
  return shared == nullptr ? nullptr : shared->get();
}

const std::shared_ptr<const ObjectRef>* Value::GetSharedObject() const {
  return std::get_if<std::shared_ptr<const ObjectRef>>(&data_);
}

bool Value::AsBool() const {
  // No conversion takes place: the integer 0 is refused, not read as false.
  if (const bool* b = GetIf<bool>()) return *b;
  ThrowKind("boolean", *this);
}

std::int64_t Value::AsInt() const {
  // Numbers are refused even when whole, so 2.0 is not accepted as 2.
  if (const std::int64_t* i = GetIf<std::int64_t>()) return *i;
  ThrowKind("integer", *this);
}

double Value::AsNumber() const {
  if (const double* d = GetIf<double>()) return *d;
  // Integers beyond 2 to the power 53 may be rounded by this conversion.
  if (const std::int64_t* i = GetIf<std::int64_t>()) return static_cast<double>(*i);
  ThrowKind("number", *this);
}

const std::string& Value::AsString() const {
  // The reference points into this value and must not outlive it or a new assignment to it; the
  // other accessors returning references to stored data follow the same rule.
  if (const std::string* s = GetIf<std::string>()) return *s;
  ThrowKind("string", *this);
}

const ObjectRef& Value::AsObject() const {
  if (const ObjectRef* object = GetObject()) return *object;
  ThrowKind("object", *this);
}

const List& Value::AsList() const {
  if (const List* list = GetIf<List>()) return *list;
  ThrowKind("list", *this);
}

const Map& Value::AsMap() const {
  if (const Map* map = GetIf<Map>()) return *map;
  ThrowKind("map", *this);
}

const Callable& Value::AsCallable() const {
  if (const Callable* function = GetIf<Callable>()) return *function;
  ThrowKind("function", *this);
}

Value Value::operator()(std::span<const Value> args) const {
  return AsCallable()(args);
}

std::string Value::Describe() const {
  // An object reference without a type falls through to the plain kind name, "object".
  if (const ObjectRef* object = GetObject(); object != nullptr && object->type != nullptr) {
    return object->type->FullName();
  }
  return std::string(KindName(kind()));
}

// Kind is cast from the variant's index, so a new kind needs the same position in the enum and in
// the variant, plus a case here.
std::string_view Value::KindName(Kind kind) {
  switch (kind) {
    case Kind::Nil:
      return "nil";
    case Kind::Boolean:
      return "boolean";
    case Kind::Integer:
      return "integer";
    case Kind::Number:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Object:
      return "object";
    case Kind::List:
      return "list";
    case Kind::Map:
      return "map";
    case Kind::Function:
      return "function";
  }
  return "unknown";
}

bool operator==(const Value& a, const Value& b) {
  // Integer 1 and number 1.0 are therefore unequal. Equal kinds also make the unchecked
  // dereferences below valid.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Nil:
      return true;
    case Value::Kind::Object:
      // The address alone is not enough: an object and its first base or member can share one.
      // Ownership is not compared.
      return a.GetObject()->pointer == b.GetObject()->pointer &&
             a.GetObject()->type == b.GetObject()->type;
    case Value::Kind::Map: {
      const Map& left = *a.GetIf<Map>();
      const Map& right = *b.GetIf<Map>();
      // With equal sizes and unique keys, finding each left entry on the right is sufficient.
      // Insertion order does not count.
      if (left.size() != right.size()) return false;
      return std::all_of(left.begin(), left.end(), [&right](const Map::Entry& entry) {
        const Value* other = right.Find(entry.first);
        return other != nullptr && *other == entry.second;
      });
    }
    case Value::Kind::Boolean:
      return *a.GetIf<bool>() == *b.GetIf<bool>();
    case Value::Kind::Integer:
      return *a.GetIf<std::int64_t>() == *b.GetIf<std::int64_t>();
    case Value::Kind::Number:
      return *a.GetIf<double>() == *b.GetIf<double>();
    case Value::Kind::String:
      return *a.GetIf<std::string>() == *b.GetIf<std::string>();
    case Value::Kind::List:
      // Compares element by element through this same operator, so order matters here.
      return *a.GetIf<List>() == *b.GetIf<List>();
    case Value::Kind::Function:
      // Function objects cannot be compared, so even a copy is unequal, and so is a list or map
      // that contains one.
      return false;
  }
  return false;
}

void PrintTo(const Value& value, std::ostream* out) {
  switch (value.kind()) {
    case Value::Kind::Boolean:
      *out << (value.AsBool() ? "true" : "false");
      return;
    case Value::Kind::Integer:
      *out << value.AsInt();
      return;
    case Value::Kind::Number:
      *out << value.AsNumber();
      return;
    // The quotes tell the string "1" from the integer 1 in a failure message.
    case Value::Kind::String:
      *out << '"' << value.AsString() << '"';
      return;
    // Prints only the size, so nested values cannot flood the message.
    case Value::Kind::List:
      *out << "list of " << value.AsList().size();
      return;
    case Value::Kind::Map:
      *out << "map of " << value.AsMap().size();
      return;
    // Nil, objects and functions end up here; an object shows its type's full name.
    default:
      *out << value.Describe();
  }
}

}  // namespace reflect
