// What every TRegistry store shares: the test root below which key paths are taken.
#include "registry.h"

namespace {

String& TestRoot()
{
    static String root;
    return root;
}

} // namespace

namespace plat::registry {

String RootedKeyPath(const String& key)
{
    const String& root = TestRoot();
    if (root.empty()) return key;
    const String below = !key.empty() && key.front() == u'\\' ? key.substr(1) : key;
    return below.empty() ? root : root + u"\\" + below;
}

} // namespace plat::registry

namespace plat::testing {

void SetRegistryRootForTesting(const String& key)
{
    TestRoot() = key;
}

} // namespace plat::testing
