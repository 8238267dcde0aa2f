// What every TRegistry store shares: the key paths (below the test root when one is
// set), the exceptions, and the accessor's open key.
#include "platform/regstore/registry.h"

#include "platform/core/codepage.h"
#include "platform/regstore/registry_p.h"
#include "platform/regstore/regvalues.h"

namespace {

String& TestRoot()
{
    // The test root starts empty and lasts for the whole program; SetRegistryRootForTesting
    // overwrites it, and every StoreKeyPath call reads it.
    static String root;
    return root;
}

} // namespace

namespace plat::registry {

std::optional<std::string> StoreKeyPath(HKEY root, const String& key)
{
    // With any other root this returns none, so the callers treat every key as absent.
    if (root != HKEY_CURRENT_USER) return std::nullopt;
    const String& testRoot = TestRoot();
    String path = key;
    if (!testRoot.empty()) {
        // One leading backslash is dropped before joining: with the test root "Test\X", the key
        // "\Foo" becomes "Test\X\Foo", and an empty key becomes "Test\X" itself.
        const String below = !key.empty() && key.front() == u'\\' ? key.substr(1) : key;
        path = below.empty() ? testRoot : testRoot + u"\\" + below;
    }
    // Normalising the joined path rejects an empty component anywhere in it, including one coming
    // from the test root.
    return regvalue::NormalizeKeyPath(ToUtf8(path));
}

namespace {
String Quoted(const String& name)
{
    return u"„" + name + u"“";
}
} // namespace

void RaiseMissing(const String& name)
{
    throw ERegistryException(u"Der Wert " + Quoted(name) + u" ist nicht vorhanden");
}

void RaiseMistyped(const String& name)
{
    throw ERegistryException(u"Ungültiger Datentyp für " + Quoted(name));
}

void RaiseNotSaved(const String& name, const String& reason)
{
    throw ERegistryException(u"Fehler beim Speichern von " + Quoted(name) + u": " + reason);
}

void RaiseNoKeyOpen(const String& name)
{
    RaiseNotSaved(name, u"kein Schlüssel geöffnet");
}

const String kKeyGone = u"der Schlüssel ist nicht mehr vorhanden";

} // namespace plat::registry

namespace plat::testing {

void SetRegistryRootForTesting(const String& key)
{
    TestRoot() = key;
}

} // namespace plat::testing

TRegistry::TRegistry() = default;

TRegistry::~TRegistry()
{
    CloseKey();
}

void TRegistry::CloseKey()
{
    // The path is cleared along with the flag, so a later write cannot reach the key that was
    // closed.
    currentKey_.clear();
    open_ = false;
}
