#pragma once

#include <exception>
#include <string>

namespace CorvelFramework {

// The message of an error's inner cause when it has one with a message, else its own.
std::string CauseMessage(const std::exception& error);
// The stack an error was raised from, when it knows it; else "".
std::string StackTraceOf(const std::exception& error);

}  // namespace CorvelFramework
