/*
 * Supplies the types the reflection tests work on and one function that enters them in a registry.
 * That function registers bases before the types that name them, and Widget before the two types
 * declared inside it. Running it again on the same registry replaces members and adds no
 * duplicates. The static members of Widget belong to the program, not to a registry, so a value a
 * test leaves in them is seen by later tests.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reflect/class_builder.h"
#include "platform/reflect/registry.h"

// A small hierarchy the reflect tests register: a polymorphic base, a second base (so reaching
// it from the derived type moves the pointer), a derived type with overloads of every kind, a
// nested struct and enum, and a further derived type.
namespace reflect_test {

struct Named {
  // Makes the hierarchy polymorphic, which typeid needs to report an object's run-time type
  // through a base reference.
  virtual ~Named() = default;
  virtual std::string Describe() const { return "named " + name; }
  std::string name = "named";
};

struct Counter {
  // Returns the new count: from 5, Bump(2) stores and returns 7.
  int Bump(int by) { return count += by; }
  int count = 0;
};

class Widget : public Named, public Counter, public std::enable_shared_from_this<Widget> {
 public:
  // With Busy at 3, a constant's value cannot be mistaken for its position.
  enum class State { Idle = 0, Busy = 3 };
  struct Part {
    int size = 1;
  };

  Widget() = default;
  // count belongs to the Counter base, so it is assigned in the body; a member initializer cannot
  // name it.
  Widget(int start, std::string title) : title_(std::move(title)) { count = start; }

  std::string Describe() const override { return "widget " + title_; }
  int Add(int a) { return count + a; }
  // Ignores count, unlike the one-argument overload: with count 10, Add(4) gives 14 but Add(4, 1)
  // gives 5.
  int Add(int a, int b) { return a + b; }
  std::string Add(const std::string& suffix) { return title_ + suffix; }
  double Scale(double factor) const { return count * factor; }
  int Apply(const std::function<int(int)>& function) { return function(count); }
  std::function<int(int)> Adder(int n) const {
    // Captures n by value, so the returned function does not depend on the widget: Adder(2)
    // applied to 5 gives 7.
    return [n](int x) { return x + n; };
  }
  std::string Fail() const { throw std::runtime_error("widget failed"); }
  std::string Greet(const Widget* other) const {
    // Null is a valid argument here and has its own answer.
    return other == nullptr ? "nobody" : other->Title();
  }
  // Each Wake overload leaves its own text in woken, which shows which one ran.
  void Wake() { woken = "without argument"; }
  void Wake(const std::string& why) { woken = why; }

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  static int limit;
  // Null until something sets main; the caller gets no ownership.
  static Widget* Main() { return main; }
  static std::shared_ptr<Widget> Make(std::string title) {
    return std::make_shared<Widget>(0, std::move(title));
  }

  State state = State::Idle;
  Part part;
  std::vector<int> values;
  std::optional<int> cap;
  std::map<std::string, int> tags;
  std::string woken;
  // Read by the alive predicate registered below; setting it marks the object dead without freeing
  // it.
  bool destroyed = false;
  static inline Widget* main = nullptr;

 private:
  std::string title_ = "untitled";
};

inline int Widget::limit = 10;

struct Gadget : Widget {
  // Reached through virtual dispatch too, so the registered "Description" property yields "gadget"
  // for a Gadget.
  std::string Describe() const override { return "gadget"; }
};

// Derives from a registered type without being registered itself.
struct Stray : Widget {};

struct Launcher {
  int level = 1;
};

inline void RegisterTestTypes(reflect::Registry& registry) {
  reflect::Class<Named>("Mox.Dravel.Named", registry)
      .Field("name", &Named::name)
      .Method("Describe", &Named::Describe);
  reflect::Class<Counter>("Mox.Dravel.Counter", registry)
      .Field("count", &Counter::count)
      .Method("Bump", &Counter::Bump);
  // Only Counter is named as base because a type has a single base link, so Named's members are
  // not found through Widget. Select picks one overload by signature, as &Widget::Add alone is
  // ambiguous. The lambdas take the object as their first parameter: with count 3, Twice(4) gives
  // 11.
  reflect::Class<Widget>("Mox.Dravel.Widget", registry)
      .Base<Counter>()
      .Constructor<>()
      .Constructor<int, std::string>()
      .Field("state", &Widget::state)
      .Field("part", &Widget::part)
      .Field("values", &Widget::values)
      .Field("cap", &Widget::cap)
      .Field("tags", &Widget::tags)
      .Field("woken", &Widget::woken)
      .Property("Title", &Widget::Title, &Widget::SetTitle)
      .Property("Description", [](const Widget& widget) { return widget.Describe(); })
      .Method("Add", reflect::Select<int(int)>(&Widget::Add))
      .Method("Add", reflect::Select<int(int, int)>(&Widget::Add))
      .Method("Add", reflect::Select<std::string(const std::string&)>(&Widget::Add))
      .Method("Scale", &Widget::Scale)
      .Method("Apply", &Widget::Apply)
      .Method("Adder", &Widget::Adder)
      .Method("Fail", &Widget::Fail)
      .Method("Greet", &Widget::Greet)
      .Method("Wake", reflect::Select<void()>(&Widget::Wake))
      .Method("Wake", reflect::Select<void(const std::string&)>(&Widget::Wake))
      .Method("Twice", [](Widget& widget, int x) { return widget.count + 2 * x; })
      .StaticField("limit", &Widget::limit)
      .StaticProperty("Main", &Widget::Main)
      .StaticMethod("Make", &Widget::Make)
      .Alive([](const Widget& widget) { return !widget.destroyed; });
  reflect::Class<Widget::Part>("Mox.Dravel.Widget.Part", registry)
      .DeclaredIn<Widget>()
      .Constructor<>()
      .Field("size", &Widget::Part::size);
  // Constants keep this order, so Idle is the first one listed.
  reflect::Enum<Widget::State>("Mox.Dravel.Widget.State", registry)
      .DeclaredIn<Widget>()
      .Value("Idle", Widget::State::Idle)
      .Value("Busy", Widget::State::Busy);
  reflect::Class<Gadget>("Mox.Dravel.Gadget", registry).Base<Widget>().Constructor<>();
  reflect::Class<Launcher>("Launcher", registry).Constructor<>().Field("level", &Launcher::level);
}

}  // namespace reflect_test
