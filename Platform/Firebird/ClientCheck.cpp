/*
 * Tests the Firebird client in two stages, first the bare library through dlopen and dlsym, then
 * the making of an Attachment, and turns a failure of either into false plus a text for the
 * caller.
 */
#include "Firebird.h"

#include <cstdlib>
#include <dlfcn.h>

namespace fb {

bool clientUsable(std::string *error) {
    const char *named = std::getenv("VERAN_FBCLIENT_LIBRARY");
    // A variable that is set but empty counts as unset.
    const char *file = named && *named ? named : "libfbclient.so.2";
    ::dlerror();
    void *client = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!client) {
        // dlerror may give null, hence the text of our own below.
        const char *why = ::dlerror();
        if (error)
            *error = why ? why : std::string("cannot load ") + file;
        return false;
    }
    // What the attachment, transaction and statement objects stand on.
    for (const char *entry : {"isc_attach_database", "isc_start_transaction", "isc_dsql_allocate_statement"}) {
        if (!::dlsym(client, entry)) {
            if (error)
                *error = std::string(entry) + " not found in " + file;
            ::dlclose(client);
            return false;
        }
    }
    ::dlclose(client);
    try {
        Attachment probe;
        (void)probe.attached();
    } catch (const std::exception &e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

} // namespace fb
