#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace reflect {

// What a member's thunk captured at registration: a member pointer, a function pointer or a
// lambda. Small trivially copyable captures (all member and function pointers) live inline, so
// reaching them on a call is one load; others live on the heap, shared between copies.
class Capture {
 public:
  static constexpr std::size_t kInlineSize = 16;

  Capture() = default;

  template <class F>
  static Capture Of(F callable) {
    Capture capture;
    if constexpr (kFitsInline<F>) {
      ::new (static_cast<void*>(capture.inline_)) F(std::move(callable));
    } else {
      capture.heap_ = std::make_shared<const F>(std::move(callable));
    }
    return capture;
  }

  // F must be the type given to Of.
  template <class F>
  const F& As() const {
    if constexpr (kFitsInline<F>) {
      return *std::launder(reinterpret_cast<const F*>(inline_));
    } else {
      return *static_cast<const F*>(heap_.get());
    }
  }

 private:
  template <class F>
  static constexpr bool kFitsInline =
      sizeof(F) <= kInlineSize &&
      alignof(F) <= alignof(std::max_align_t) && std::is_trivially_copyable_v<F>;

  alignas(std::max_align_t) std::byte inline_[kInlineSize]{};
  std::shared_ptr<const void> heap_;
};

}  // namespace reflect
