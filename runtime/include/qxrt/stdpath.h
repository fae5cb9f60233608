#pragma once
// Installation and system directories. Every operation does nothing when its
// status already holds an error.

#include <cstdint>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}

// The variable that moves the shared directory.
inline constexpr char kShareDirVariable[] = "QXDMM_SHARE_DIR";

// The maker's shared directory: the environment variable QXDMM_SHARE_DIR when
// it holds an absolute path (read with secure_getenv), else the text of
// "/etc/quorvex/share/share.dir", else "/usr/local/quorvex/share" when the
// file cannot be read. Read on every call, without white space, NULs and '/'
// at its end and white space at its start. The three names are one operation.
void stdpathQxShared32Dir(qxhtl::String& out, qxerr::Status& status) noexcept;
void qxShared32Dir(qxhtl::String& out, qxerr::Status& status) noexcept;
void qxSharedDir(qxhtl::String& out, qxerr::Status& status) noexcept;

// The status-explanation directory: the shared directory + "/errors".
void errorsDirectory(qxhtl::String& out, qxerr::Status& status) noexcept;

// "/var/local/quorvex".
void commonAppDataDir(qxhtl::String& out, qxerr::Status& status) noexcept;
// $TMPDIR when it is set, even when empty; else "/tmp".
void tempDir(qxhtl::String& out, qxerr::Status& status) noexcept;

// Current values of table keys; -52008 when the key is missing.
void stdpathMultiarchLibDir(qxhtl::String& out, qxerr::Status& status) noexcept;
void stdpathDatarootDir(qxhtl::String& out, qxerr::Status& status) noexcept;
void stdpathSharedStateDir(qxhtl::String& out, qxerr::Status& status) noexcept;

// Taken when a component version file cannot be opened.
inline constexpr int32_t kVersionFileNotFound = static_cast<int32_t>(0xBFFA9171u);

// Reads <datarootdir>/<directory>/version/<name>.txt into `out` (emptied
// first). A path of more than 99 characters is refused with
// kVersionFileNotFound rather than cut, so it never opens another file.
void readComponentVersionFile(const char* name, const char* directory, qxhtl::String& out,
                              qxerr::Status& status) noexcept;

struct tFixedStatus;
namespace qxstd {
template <class CharT>
class basic_string;
}

// The shared directory as a wide path ending in "/". A failed directory lookup
// reaches `status` through its fixed form; -50352 when `out` cannot grow.
void sharedDirWidePath(qxstd::basic_string<wchar_t>& out, tFixedStatus& status) noexcept;
