#pragma once

#include <string>

namespace CorvelFramework {

// Standard Base64 with padding, by OpenSSL.
std::string Base64Encode(const std::string& bytes);
// Error for text that is not padded standard Base64.
std::string Base64Decode(const std::string& text);

}  // namespace CorvelFramework
