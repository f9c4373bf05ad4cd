#pragma once

#include <memory>
#include <string>

namespace sequencer {

// A named signal that markers emit and receivers react to. There is one per name while
// anything holds it: every sequence naming it shares it. Main thread only.
class SignalAsset : public std::enable_shared_from_this<SignalAsset> {
 public:
  // The signal of that name, made on first use.
  static std::shared_ptr<SignalAsset> Named(const std::string& name);

  explicit SignalAsset(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace sequencer
