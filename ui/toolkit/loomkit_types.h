#pragma once

#include "platform/reflect/registry.h"

namespace Loomkit {

// The toolkit types scripts reach, as "Loomkit.<T>" (with constructors where scripts make
// them). UI objects cross as shared references.
void RegisterLoomkitTypes(reflect::Registry& registry);

}  // namespace Loomkit
