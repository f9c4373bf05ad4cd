#pragma once

#include <memory>

namespace Mox::Dravel {

// Base of the plain process-wide managers: the one T is built on the first read of Instance().
// The first read of each T must happen on one thread (in this system, the main thread).
template <class T>
class Singleton {
 public:
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
  virtual ~Singleton() = default;

  static T& Instance() {
    static const std::unique_ptr<T> _lazyInstance = Build();
    return *_lazyInstance;
  }

  virtual void Initialize(bool /*initNow*/) {}

 protected:
  Singleton() = default;

 private:
  // Initialize runs once T is whole: a virtual call from the base constructor would not reach
  // T's override.
  static std::unique_ptr<T> Build() {
    std::unique_ptr<T> instance(new T());
    instance->Initialize(false);
    return instance;
  }
};

}  // namespace Mox::Dravel
