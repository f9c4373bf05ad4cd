#include "ui/toolkit/ui_package.h"

namespace Loomkit {

std::map<std::string, std::unique_ptr<UIPackage>>& UIPackage::Registry() {
  static std::map<std::string, std::unique_ptr<UIPackage>> packages;
  return packages;
}

void UIPackage::AddPackageEx(const std::string& assetPath, bool /*async*/,
                             const AddressableLoadAsync& dele) {
  auto& packages = Registry();
  auto found = packages.find(assetPath);
  if (found == packages.end()) {
    found = packages.emplace(assetPath, std::make_unique<UIPackage>(assetPath)).first;
  }
  if (dele) dele(assetPath, found->second.get());
}

UIPackage* UIPackage::GetByName(const std::string& name) {
  auto& packages = Registry();
  auto found = packages.find(name);
  return found == packages.end() ? nullptr : found->second.get();
}

void UIPackage::RemoveAllPackages() {
  Registry().clear();
}

}  // namespace Loomkit
