#pragma once

#include <string_view>

namespace engine {

// A relative path from outside (a catalogue, a manifest, a URL, a script) that may be joined
// below a folder without leaving it: not empty, not absolute (no leading "/", no drive letter),
// "/" separators only, no empty, "." or ".." segment, no backslash, no NUL. Any thread.
bool IsSafeRelativePath(std::string_view path);

}  // namespace engine
