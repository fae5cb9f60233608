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

// The product's folder below the data root, which holds its firmware.
inline constexpr char kProductDataFolder[] = "qx-dmm";
// The folder of the driver's message files below the shared directory.
inline constexpr char kDriverMessagesFolder[] = "mwerrors";

// The share folder of the installation the library that carries this copy of
// the runtime lies in: "<prefix>/share" when the library lies in a folder of
// <prefix> (its lib/ after the install step), wherever the prefix was moved
// to, and <prefix>/share/<holding> is a directory (an empty `holding`: the
// share folder itself). False, with `out` untouched, for a program that
// carries the runtime and for a library whose prefix holds no such folder
// (the build tree, a system folder). The library's real path is found once;
// the folder is looked for on every call.
bool installedShareDir(const char* holding, qxhtl::String& out, qxerr::Status& status) noexcept;

// The maker's shared directory: the environment variable QXDMM_SHARE_DIR when
// it holds an absolute path (read with secure_getenv), else the installation's
// share folder when it holds the driver's message files (installedShareDir),
// else the text of "/etc/quorvex/share/share.dir", else
// "/usr/local/quorvex/share" when the file cannot be read. Read on every
// call, without white space, NULs and '/' at its end and white space at its
// start. The three names are one operation.
void stdpathQxShared32Dir(qxhtl::String& out, qxerr::Status& status) noexcept;
void qxShared32Dir(qxhtl::String& out, qxerr::Status& status) noexcept;
void qxSharedDir(qxhtl::String& out, qxerr::Status& status) noexcept;

// The status-explanation directory: the shared directory + "/errors".
void errorsDirectory(qxhtl::String& out, qxerr::Status& status) noexcept;

// "/var/local/quorvex".
void commonAppDataDir(qxhtl::String& out, qxerr::Status& status) noexcept;
// $TMPDIR when it is set, even when empty; else "/tmp".
void tempDir(qxhtl::String& out, qxerr::Status& status) noexcept;

// Current values of table keys; -52008 when the key is missing. The data root
// ("datarootdir") of an installed library is its installation's share folder
// when that holds kProductDataFolder, unless the relocation service answers.
void stdpathMultiarchLibDir(qxhtl::String& out, qxerr::Status& status) noexcept;
void stdpathDatarootDir(qxhtl::String& out, qxerr::Status& status) noexcept;
void stdpathSharedStateDir(qxhtl::String& out, qxerr::Status& status) noexcept;
// The installed library's own data folder that its data root skipped
// (stdpathTable::skippedInstalledDataFolder of the library's table).
bool stdpathSkippedInstalledDataFolder(qxhtl::String& out, qxerr::Status& status) noexcept;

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
