#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace reflect {

class Type;
class Value;

// A reference to a host object. `pointer` points at an object of exactly `type` (the most
// derived registered type), so members of a base are reached through Type::UpcastTo. `owner`
// keeps the object alive when the reference owns it (made by a constructor or from a
// shared_ptr); `life` lets an alive test notice an object shared-owned elsewhere is gone
// without touching freed memory.
struct ObjectRef {
  void* pointer = nullptr;
  const Type* type = nullptr;
  std::shared_ptr<void> owner;
  std::weak_ptr<void> life;

  // Non-null, not expired (when tracked), and passing the type's alive predicate.
  bool IsAlive() const;
};

using List = std::vector<Value>;
using Callable = std::function<Value(std::span<const Value>)>;

// A string-keyed map that keeps its keys in insertion order; setting a key again keeps its
// place. Lookups are linear: these maps are small (arguments, template fields).
class Map {
 public:
  using Entry = std::pair<std::string, Value>;

  const Value* Find(std::string_view key) const;
  void Set(std::string key, Value value);
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

// A small dynamic value: nil, boolean, integer, number, string, host object, list, map or
// callable. Objects are held through a shared immutable ObjectRef so a Value stays 40 bytes
// and copying one never allocates. Main thread only, like everything in this library.
class Value {
 public:
  enum class Kind : std::uint8_t {
    Nil,
    Boolean,
    Integer,
    Number,
    String,
    Object,
    List,
    Map,
    Function
  };

  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  Value(bool b) : data_(b) {}
  template <std::integral I>
  requires(!std::same_as<I, bool>) Value(I i) : data_(static_cast<std::int64_t>(i)) {}
  template <std::floating_point F>
  Value(F f) : data_(static_cast<double>(f)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  // Nil when the reference points at nothing.
  Value(ObjectRef ref);
  Value(std::shared_ptr<const ObjectRef> ref);
  Value(List list) : data_(std::move(list)) {}
  Value(Map map) : data_(std::move(map)) {}
  // Nil when empty.
  Value(Callable function);
  // Any other pointer would silently become a boolean.
  template <class T>
  requires(!std::same_as<std::remove_cv_t<T>, char>) Value(T*)
  = delete;

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNil() const { return kind() == Kind::Nil; }
  bool IsObject() const { return kind() == Kind::Object; }

  // The stored alternative, or null: bool, std::int64_t, double, std::string, List, Map,
  // Callable.
  template <class T>
  const T* GetIf() const {
    return std::get_if<T>(&data_);
  }
  const ObjectRef* GetObject() const;
  // The shared reference itself, so a binding can keep it without a copy.
  const std::shared_ptr<const ObjectRef>* GetSharedObject() const;

  // Accessors that throw Error("expected integer, got string") on another kind. AsNumber
  // accepts integers too.
  bool AsBool() const;
  std::int64_t AsInt() const;
  double AsNumber() const;
  const std::string& AsString() const;
  const ObjectRef& AsObject() const;
  const List& AsList() const;
  const Map& AsMap() const;
  const Callable& AsCallable() const;

  // Calls a callable value; Error when this is not one.
  Value operator()(std::span<const Value> args) const;

  // The kind's name, or the type's full name for an object: what error texts show.
  std::string Describe() const;
  static std::string_view KindName(Kind kind);

  // Structural for data; identity (pointer and type) for objects; callables never compare
  // equal unless both are nil.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string,
               std::shared_ptr<const ObjectRef>, List, Map, Callable>
      data_;
};

// Readable values in test failure messages.
void PrintTo(const Value& value, std::ostream* out);

}  // namespace reflect
