/*
 * Holds the registered targets as plain pointers in one list, without owning them, and runs their
 * callbacks from copies of it.
 */
#include "ui/toolkit/em_render_support.h"

#include <algorithm>

namespace Loomkit {

std::vector<EMRenderTarget*>& EMRenderSupport::Targets() {
  static std::vector<EMRenderTarget*> targets;
  return targets;
}

void EMRenderSupport::Add(EMRenderTarget* target) {
  if (target != nullptr && !Has(target)) Targets().push_back(target);
}

void EMRenderSupport::Remove(EMRenderTarget* target) {
  std::erase(Targets(), target);
}

bool EMRenderSupport::Has(const EMRenderTarget* target) {
  const auto& targets = Targets();
  return std::find(targets.begin(), targets.end(), target) != targets.end();
}

void EMRenderSupport::Reload() {
  const std::vector<EMRenderTarget*> snapshot = Targets();
  for (EMRenderTarget* target : snapshot) {
    // Checked just before the call, since an earlier callback may have removed this target and its
    // pointer may no longer be valid.
    if (Has(target)) target->EM_Reload();
  }
}

void EMRenderSupport::Update(UpdateContext& context) {
  std::vector<EMRenderTarget*> snapshot = Targets();
  // Orders 5, 0, 5 run as 0, then both 5s as registered. A target added during the pass waits for
  // the next Update.
  std::stable_sort(snapshot.begin(), snapshot.end(), [](const auto* a, const auto* b) {
    return a->EM_sortingOrder() < b->EM_sortingOrder();
  });
  for (EMRenderTarget* target : snapshot) {
    if (Has(target)) target->EM_BeforeUpdate();
  }
  for (EMRenderTarget* target : snapshot) {
    if (Has(target)) target->EM_Update(context);
  }
}

}  // namespace Loomkit
