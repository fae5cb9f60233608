#pragma once
// The errno of a failed system call, with its text, for status details.

#include "qxerr/tElaborationWriter.h"

struct tErrnoRecord {
  int code;
  const char* text;  // the message, or null when there is none
  char buffer[256];
};

// Call right after the failing system call.
void captureErrno(tErrnoRecord& record) noexcept;

// Appends "internal_error": {"api":"errno","code":<errno>,"string":<text>};
// "string" is left out when there is no text.
tElaborationWriter& writeErrnoElaboration(tElaborationWriter& writer, const tErrnoRecord& record) noexcept;
