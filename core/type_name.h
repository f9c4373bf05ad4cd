#pragma once

#include <string_view>

namespace Mox::Dravel {

// The short name of a type, as the singleton bases name their engine objects and log texts.
// A type declares `static constexpr std::string_view kTypeName`; a type that cannot carry the
// member specialises this trait instead. Any thread.
template <class T>
struct TypeName {
  static constexpr std::string_view value = T::kTypeName;
};

}  // namespace Mox::Dravel
