#pragma once
// What ran short when a step failed: memory, or file descriptors of the
// process or of the system. A failure's text says so with what to do; the
// words are made in fixed buffers, since a text made when memory or
// descriptors ran short may need neither.
//
// Each thread notes the first shortage its steps meet (the session table's
// files and mappings, a library the loader could not open), so that an
// operation that fails some steps later, through a code that no longer
// tells why, can still name it. An operation clears the note when it
// starts. The note is the library's own: each runtime copy has one, but
// the auxiliary library's set, which carries only the words and the tests
// (it needs no thread-local storage).

#include <cstddef>
#include <cstdint>

namespace qxrt {

enum class tShortage : uint8_t {
  kNone,
  kMemory,
  kProcessDescriptors,  // EMFILE: the process's limit of open files
  kSystemDescriptors,   // ENFILE: the system's table of open files
};

// The shortage an errno tells (ENOMEM, EMFILE, ENFILE), else kNone.
tShortage shortageOfErrno(int error) noexcept;
// The shortage the dynamic loader's message of a library it could not open
// tells: the system's reason at its end, or a segment it could not map.
tShortage shortageInLoaderMessage(const char* message) noexcept;

// Whether the process can open a descriptor now: kProcessDescriptors or
// kSystemDescriptors when an open fails for want of one, else kNone. A
// failure that some step of another library met (which notes it in its own
// runtime copy) is told by this at the end of the call.
tShortage descriptorShortageNow() noexcept;

// The reason and what to do, in words (English), the process's limit of
// open files named when it has one. Empty for kNone.
struct tShortageWords {
  char reason[128];
  char remedy[256];
};
void describeShortage(tShortage shortage, tShortageWords& words) noexcept;

// The calling thread's note: the first shortage since the last clear.
void noteShortage(tShortage shortage) noexcept;
tShortage notedShortage() noexcept;
void clearShortageNote() noexcept;

}  // namespace qxrt
