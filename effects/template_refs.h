#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Vexel {

// What a particle or move-to clip behaviour requested from the asset facade: per template key,
// how many copies. Main thread only.
using TemplateRefs = std::map<std::string, std::uint32_t>;

inline constexpr const char* kTemplateNameError =
    "[Vexel] {0}: template name without \"_\": {1}; nothing requested";

// Counts one more request for the key (adding it at 1).
void AddTemplateRef(TemplateRefs& refs, const std::string& key);
// Gives every counted key back with its count, and forgets them.
void ReleaseTemplateRefs(TemplateRefs& refs);
// The key of a template; none, with one error logged for `owner`, for a name without "_".
std::optional<std::string> TemplateKeyOrLog(std::string_view owner, std::string_view name);

}  // namespace Vexel
