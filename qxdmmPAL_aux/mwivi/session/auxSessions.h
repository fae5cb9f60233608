#pragma once
// The process-wide session objects of the library, each built on first use
// under a mutex of its own that the library builds while it loads, and
// destroyed at exit (the later-built first; sessions still registered then
// are released). A failed load-time mutex, or a failed lock of the object
// built, is thrown as a qxerr::Exception (the code with "file", "line" and
// "component"): the former on every call, the latter once, as the next call
// builds again.

#include "impexp/importexport/ImportExportSessionBase.h"
#include "mwivi/session/LanguageAccessor.h"
#include "mwivi/session/SessionRegistry.h"

using tAuxSession = qxhtl::SharedPtr<impexp_auxTemplate::ImportExportSessionBase>;

// The language of the library's messages, over an empty registry of
// mwivi::Session; its default is the host's language when it is built.
mwivi::LanguageAccessor<mwivi::Session>& getLanguageAccessor();

// The import/export sessions of the exports.
mwivi::SessionRegistry<impexp_auxTemplate::ImportExportSessionBase>& auxSessionRegistry();

// The session of `vi`; 0xBFFA1190 when it has none.
tAuxSession auxLookupSession(ViSession vi);
// Takes the session of `vi` out of the registry and hands it back, so it
// lives until the caller drops it; 0xBFFA1190 (the registry unchanged) when
// it has none. Of two racing removals only one gets the session.
tAuxSession auxRemoveSession(ViSession vi);
// Registers `session` under its facade's handle; a handle that has a session
// keeps it, and `session` is then not registered.
void auxRegisterSession(const tAuxSession& session);
