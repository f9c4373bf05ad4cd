#pragma once

#include <functional>
#include <string_view>

namespace Vexel {

// Runs a script callback of an effect so that its failure cannot stop the effect: a script
// error has already gone to the script error channel on its way out; any other failure is
// reported there, naming `what`.
void CallEffectCallback(std::string_view what, const std::function<void()>& call);

}  // namespace Vexel
