#pragma once
// The host driver's remote-session functions, which the plug-in binds by
// name from "libqxdmm.so". Sessions are IVI session handles.

#include <cstdint>

#define QXHOST_API __attribute__((visibility("default")))

extern "C" {
// Allocates a remote-access server for the session; 0 on success.
QXHOST_API int32_t qxDMM_AllocateServer(const char* resourceName, uint32_t session);
// Frees the session's server.
QXHOST_API void qxDMM_FreeServer(uint32_t session);
// Takes control back from a remote client before the local caller goes on;
// `revoked` receives 1 when a client lost control, else 0.
QXHOST_API int32_t qxDMM_RevokeControl(uint32_t session, int16_t* revoked);
}
