#pragma once
// Status-explanation files: one directory per language of text files
// ("txt" or "err") in a light XML-like form that describe status codes:
//
//   <?xml version="1.0" ...
//   <qxdocument>
//   <qxerror code="0xBFFA4011">
//   description lines
//   </qxerror>
//   <qxcomment> ... </qxcomment>
//   </qxdocument>
//
// Every operation does nothing when its status already holds an error.

#include <cstdint>

#include "qxhtl/BasicString.h"

namespace qxerr {
class Status;
}

// "English", "French", "German", "Japanese", "Korean", "ChineseS" for 0..5;
// any other index: -52005 and "".
const char* languageDirName(int32_t language, qxerr::Status& status) noexcept;

// The description of `code` in one file; empty when the file lacks it. The
// text is emptied when the status ends with an error.
void parseExplanationFile(const char* path, int32_t code, qxhtl::String& text, qxerr::Status& status) noexcept;

// The first description of `code` among the explanation files of `directory`,
// in the order the system lists them; empty when none holds it.
void findDescriptionInDir(const char* directory, int32_t code, qxhtl::String& text, qxerr::Status& status) noexcept;

// findDescriptionInDir on <errorsDir>/<language directory>, then, when that
// finds nothing without an error, on <errorsDir> itself.
void findDescriptionInErrorsDir(const char* errorsDir, int32_t code, int32_t language, qxhtl::String& text,
                                qxerr::Status& status) noexcept;
