#pragma once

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

// The kinds a static Java method returns, and the values crossing the bridge both ways.
enum class JavaType { Void, Int, Float, Bool, String };
using JavaValue = std::variant<std::monostate, int, float, bool, std::string>;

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

  // R is void, int, float, bool or std::string; the arguments are texts, ints, floats or bools.
  // Throws JavaException when the call fails or answers another kind.
  template <class R = void, class... A>
  R CallStatic(std::string_view method, const A&... args) const {
    const std::vector<JavaValue> values{ToJava(args)...};
    JavaValue result = Invoke(method, KindOf<R>(), values);
    if constexpr (!std::is_void_v<R>) return std::get<R>(std::move(result));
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
    } else {
      static_assert(std::is_same_v<R, std::string>,
                    "a Java result is void, int, float, bool or text");
      return JavaType::String;
    }
  }
  template <class A>
  static JavaValue ToJava(const A& arg) {
    if constexpr (std::is_convertible_v<const A&, std::string_view>) {
      return std::string(std::string_view(arg));
    } else {
      static_assert(std::is_same_v<A, int> || std::is_same_v<A, float> || std::is_same_v<A, bool>,
                    "a Java argument is text, int, float or bool");
      return arg;
    }
  }
  // The behaviour's answer, checked to be of kind `returns`.
  JavaValue Invoke(std::string_view method, JavaType returns,
                   std::span<const JavaValue> args) const;

  std::string className_;
  std::shared_ptr<JavaClassBehaviour> behaviour_;
};

// The kind a value holds.
JavaType KindOfValue(const JavaValue& value);
const char* JavaTypeName(JavaType type);

}  // namespace java
