#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace java {

// A reference to a Java object (an activity, a service): its class and an identity of the Java
// side's choosing. Calls on it go to the behaviour installed for its class.
struct JavaObject {
  std::string className;
  std::int64_t id = 0;
  friend bool operator==(const JavaObject&, const JavaObject&) = default;
};

// The kinds a static Java method returns, and the values crossing the bridge both ways.
enum class JavaType { Void, Int, Float, Bool, String, Object };
using JavaValue = std::variant<std::monostate, int, float, bool, std::string, JavaObject>;

// A failure on the Java side: a missing class or method, a wrong result kind, or an exception
// the Java code raised.
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a Java class does when its static methods are called; tests and the player install one
// per class name. Called on the main thread.
class JavaClassBehaviour {
 public:
  virtual ~JavaClassBehaviour() = default;
  // Answers a value of kind `returns` (monostate for Void) or throws JavaException.
  virtual JavaValue CallStatic(std::string_view method, JavaType returns,
                               std::span<const JavaValue> args) = 0;
  // Answers a static field's value of kind `type`; a class without fields has no such field.
  virtual JavaValue GetStatic(std::string_view field, JavaType type);
};

// The Java classes of the app package, by name. Main thread only.
class JavaRegistry {
 public:
  static void Install(const std::string& className, std::shared_ptr<JavaClassBehaviour> behaviour);
  static void Uninstall(const std::string& className);
  static std::shared_ptr<JavaClassBehaviour> Find(const std::string& className);
  static void Reset();

 private:
  static std::map<std::string, std::shared_ptr<JavaClassBehaviour>>& classes();
};

// A handle of one Java class, found by name when made; its static calls are synchronous.
// Main thread only.
class JavaClass {
 public:
  // Throws JavaException when no class of that name is installed.
  explicit JavaClass(std::string className);

  const std::string& className() const { return className_; }

  // R is void, int, float, bool, std::string or JavaObject; the arguments are texts, ints, floats,
  // bools or Java objects. Throws JavaException when the call fails or answers another kind.
  template <class R = void, class... A>
  R CallStatic(std::string_view method, const A&... args) const {
    const std::vector<JavaValue> values{ToJava(args)...};
    JavaValue result = Invoke(method, KindOf<R>(), values);
    if constexpr (!std::is_void_v<R>) return std::get<R>(std::move(result));
  }

  // A static field of kind R (not void). Throws JavaException when the class has no such field
  // of that kind.
  template <class R>
  R GetStatic(std::string_view field) const {
    static_assert(!std::is_void_v<R>, "a field has a value");
    return std::get<R>(Read(field, KindOf<R>()));
  }

 private:
  template <class R>
  static constexpr JavaType KindOf() {
    if constexpr (std::is_void_v<R>) {
      return JavaType::Void;
    } else if constexpr (std::is_same_v<R, int>) {
      return JavaType::Int;
    } else if constexpr (std::is_same_v<R, float>) {
      return JavaType::Float;
    } else if constexpr (std::is_same_v<R, bool>) {
      return JavaType::Bool;
    } else if constexpr (std::is_same_v<R, JavaObject>) {
      return JavaType::Object;
    } else {
      static_assert(std::is_same_v<R, std::string>,
                    "a Java result is void, int, float, bool, text or an object");
      return JavaType::String;
    }
  }
  template <class A>
  static JavaValue ToJava(const A& arg) {
    if constexpr (std::is_convertible_v<const A&, std::string_view>) {
      return std::string(std::string_view(arg));
    } else {
      static_assert(std::is_same_v<A, int> || std::is_same_v<A, float> || std::is_same_v<A, bool> ||
                        std::is_same_v<A, JavaObject>,
                    "a Java argument is text, int, float, bool or an object");
      return arg;
    }
  }
  // The behaviour's answer, checked to be of kind `returns`.
  JavaValue Invoke(std::string_view method, JavaType returns,
                   std::span<const JavaValue> args) const;
  // The behaviour's field value, checked to be of kind `type`.
  JavaValue Read(std::string_view field, JavaType type) const;

  std::string className_;
  std::shared_ptr<JavaClassBehaviour> behaviour_;
};

// The kind a value holds.
JavaType KindOfValue(const JavaValue& value);
const char* JavaTypeName(JavaType type);

}  // namespace java
