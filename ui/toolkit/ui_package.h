#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Loomkit {

// A UI package known to the toolkit by name; its descriptor and assets come with the toolkit's
// own issue. Main thread only.
class UIPackage {
 public:
  using AddressableLoadAsync = std::function<void(const std::string& name, UIPackage* item)>;

  explicit UIPackage(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Makes sure a package is registered under assetPath, then reports it to dele.
  static void AddPackageEx(const std::string& assetPath, bool async,
                           const AddressableLoadAsync& dele);
  static UIPackage* GetByName(const std::string& name);
  static void RemoveAllPackages();

 private:
  static std::map<std::string, std::unique_ptr<UIPackage>>& Registry();

  std::string name_;
};

}  // namespace Loomkit
