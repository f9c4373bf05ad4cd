#pragma once

#include <stdexcept>

namespace reflect {

// A misuse of the registry: an unknown name, a registration that clashes, a value of the wrong
// kind. Exceptions thrown by registered members themselves pass through unchanged.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An argument (or an assigned value) that does not convert to what the member takes, or the
// wrong number of arguments: "argument 2 of Foo.Bar: expected integer, got string".
class ArgumentError : public Error {
 public:
  using Error::Error;
};

}  // namespace reflect
