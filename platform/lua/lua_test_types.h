/*
 * Defines a small class hierarchy and RegisterTestTypes, which publishes it to a reflection
 * registry under Test names. The Add and Kind overloads compute different results, so a caller can
 * tell which one ran. Subscribe, Unsubscribe and Fire share the listeners vector, and limit is one
 * static shared by all instances.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/class_builder.h"
#include "platform/reflect/registry.h"

// Small host types the layer's tests bind: a base with its own members, a derived type with
// overloads, statics, a nested enum and struct, delegates and tables, and a member that throws.
namespace lua_test {

struct Device {
  virtual ~Device() = default;
  std::string Describe() const { return "device " + std::to_string(serial); }
  int serial = 7;
};

class Gadget : public Device, public std::enable_shared_from_this<Gadget> {
 public:
  // On is 2, not 1, so its number differs from its position in the list.
  enum class Mode { Off = 0, On = 2 };
  struct Part {
    int size = 1;
  };

  Gadget() = default;
  Gadget(int start, std::string title) : count(start), title_(std::move(title)) {}

  // Of the two integer overloads only this one reads count: with count 5, Add(2) gives 7 while
  // Add(2, 3) gives 5.
  int Add(int a) const { return count + a; }
  int Add(int a, int b) const { return a + b; }
  std::string Add(const std::string& suffix) const { return title_ + suffix; }
  // The Kind overloads ignore their argument and return a name for the parameter type, which shows
  // the one overload resolution picked.
  std::string Kind(std::int64_t) const { return "integer"; }
  std::string Kind(double) const { return "number"; }
  std::string Kind(const std::string&) const { return "string"; }
  std::string Kind(bool) const { return "boolean"; }
  std::string Kind(const Gadget*) const { return "gadget"; }
  std::string Fail() const { throw std::runtime_error("gadget broke"); }
  std::string Secret() const { return "secret"; }
  int Apply(const std::function<int(int)>& function) const { return function(count); }
  // Duplicates are kept, so a listener subscribed twice is called twice by each Fire.
  void Subscribe(lua::Delegate<void(int)> listener) { listeners.push_back(std::move(listener)); }
  // std::erase removes every equal listener, so one call undoes repeated subscriptions, and an
  // absent listener changes nothing.
  void Unsubscribe(const lua::Delegate<void(int)>& listener) { std::erase(listeners, listener); }
  // Calls listeners in subscription order; an exception from one leaves the rest uncalled.
  void Fire(int value) const {
    for (const auto& listener : listeners) listener(value);
  }
  // Reads raw, so a key that only an __index metamethod supplies is not found.
  reflect::Value Field(const lua::LuaTable& table, const std::string& key) const {
    return table.RawGet(key);
  }
  int Sum(const std::vector<int>& numbers) const {
    int sum = 0;
    for (int n : numbers) sum += n;
    return sum;
  }
  std::map<std::string, int> Lengths(const std::vector<std::string>& words) const {
    std::map<std::string, int> lengths;
    // Repeated words share one entry: "a", "bc", "a" gives a = 1 and bc = 2.
    for (const auto& word : words) lengths[word] = static_cast<int>(word.size());
    return lengths;
  }
  std::size_t ByteCount(const std::string& bytes) const { return bytes.size(); }
  // The explicit length 4 keeps the zero byte and what follows it; without it the string would end
  // after "a". The last byte, 0xff, is not valid UTF-8.
  std::string Bytes() const { return std::string("a\0b\xff", 4); }
  // Widened before the shift, since 1 << 62 does not fit a 32-bit int; the result,
  // 4611686018427387904, still fits a signed 64-bit integer.
  std::int64_t Big() const { return std::int64_t{1} << 62; }
  Mode mode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  // Hands out a bare pointer without ownership; while a shared_ptr owns the object,
  // shared_from_this can recover a share of it.
  Gadget* Self() { return this; }

  static int Twice(int x) { return 2 * x; }
  static int limit;
  // The title "made" tells these objects from default-constructed ones, titled "gadget".
  static std::shared_ptr<Gadget> Make(int start) { return std::make_shared<Gadget>(start, "made"); }

  int count = 0;
  std::vector<lua::Delegate<void(int)>> listeners;

 private:
  std::string title_ = "gadget";
  Mode mode_ = Mode::Off;
};

// Being inline, the definition can be included in several translation units that still share one
// limit.
inline int Gadget::limit = 10;

// Select spells out a signature because &Gadget::Add and &Gadget::Kind are ambiguous on their own.
// Title and mode go in as getter and setter pairs since their fields are private.
inline void RegisterTestTypes(reflect::Registry& registry) {
  reflect::Class<Device>("Test.Device", registry)
      .Field("serial", &Device::serial)
      .Method("Describe", &Device::Describe);
  reflect::Class<Gadget>("Test.Gadget", registry)
      .Base<Device>()
      .Constructor<>()
      .Constructor<int, std::string>()
      .Field("count", &Gadget::count)
      .Property("Title", &Gadget::Title, &Gadget::SetTitle)
      .Property("mode", &Gadget::mode, &Gadget::SetMode)
      .Method("Add", reflect::Select<int(int)>(&Gadget::Add))
      .Method("Add", reflect::Select<int(int, int)>(&Gadget::Add))
      .Method("Add", reflect::Select<std::string(const std::string&)>(&Gadget::Add))
      .Method("Kind", reflect::Select<std::string(std::int64_t)>(&Gadget::Kind))
      .Method("Kind", reflect::Select<std::string(double)>(&Gadget::Kind))
      .Method("Kind", reflect::Select<std::string(const std::string&)>(&Gadget::Kind))
      .Method("Kind", reflect::Select<std::string(bool)>(&Gadget::Kind))
      .Method("Kind", reflect::Select<std::string(const Gadget*)>(&Gadget::Kind))
      .Method("Fail", &Gadget::Fail)
      .Method("Secret", &Gadget::Secret)
      .Method("Apply", &Gadget::Apply)
      .Method("Subscribe", &Gadget::Subscribe)
      .Method("Unsubscribe", &Gadget::Unsubscribe)
      .Method("Fire", &Gadget::Fire)
      .Method("Field", &Gadget::Field)
      .Method("Sum", &Gadget::Sum)
      .Method("Lengths", &Gadget::Lengths)
      .Method("ByteCount", &Gadget::ByteCount)
      .Method("Bytes", &Gadget::Bytes)
      .Method("Big", &Gadget::Big)
      .Method("Self", &Gadget::Self)
      .StaticMethod("Twice", &Gadget::Twice)
      .StaticMethod("Make", &Gadget::Make)
      .StaticField("limit", &Gadget::limit);
  reflect::Enum<Gadget::Mode>("Test.Gadget.Mode", registry)
      .DeclaredIn<Gadget>()
      .Value("Off", Gadget::Mode::Off)
      .Value("On", Gadget::Mode::On);
  reflect::Class<Gadget::Part>("Test.Gadget.Part", registry)
      .DeclaredIn<Gadget>()
      .Constructor<>()
      .Field("size", &Gadget::Part::size);
}

}  // namespace lua_test
