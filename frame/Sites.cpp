// The walker's look at each site as a pattern is built. It reaches a test's
// observer only in a build with tests (QV_TEST_HOOKS, set on this file
// alone); a shipped library has neither the hook nor the observer.
#include "frame/Protocol.h"

namespace qv {

#if defined(QV_TEST_HOOKS)

namespace {
SiteObserver g_observer = nullptr;
}

void ObserveSites(SiteObserver observer) { g_observer = observer; }

void Walker::Observe(const Site& site) {
  if (g_observer != nullptr && site.List() != nullptr) g_observer(*model_, *site.List(), site.Row()->ordinal);
}

#else

void Walker::Observe(const Site&) {}

#endif

}  // namespace qv
