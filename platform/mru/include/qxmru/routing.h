#pragma once
// Route and terminal-operation specifiers: what a device must route (a
// signal from a source terminal to a destination, with signal modifiers) or
// do on a terminal, compiled into primitives of the runtime that their
// primitive-settings manager feeds.
//
// A specifier is initialized once with its manager, given its default device
// and its texts, compiled (again after every change) and released before it
// is destroyed. Compiling is counted. After a compile the specifier may
// expect a runtime primitive operation at commit and at uncommit, which its
// owner sends; this route library expects none unless a test scripts one
// (qxmru/testing.h). In the tests' manager mode the first compile allocates a
// runtime primitive ID through the manager and adds a settings object of the
// supervisor "nQXMRU220::tRoutePrimitiveSupervisor" to its change list, later
// compiles update it, and release removes it and gives the ID back.
//
// Every operation with a status does nothing on an error status. Texts are
// copied onto the platform allocator; a copy that cannot be made gives
// kMemoryFull and keeps the old text. Statuses carry the component "qxmruu".

#include <cstddef>
#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmru/export.h"
#include "qxmru/iPrimitiveSettingsManager.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"

namespace nQXMRU220 {

// A runtime primitive operation {ID, operation} that the owner sends.
struct tControlOperation {
  uint32_t primitiveID;
  uint32_t operation;
};

class tSpecifierPrimitive;

// What both specifiers share.
class QXMRU_API tSpecifier {
 public:
  enum class tKind : uint32_t { route, terminalOperation };

  tSpecifier(const tSpecifier&) = delete;
  tSpecifier& operator=(const tSpecifier&) = delete;

  void initialize(iPrimitiveSettingsManager& manager, nQXMDBG100::tStatus2& status) noexcept;
  void setDefaultDevice(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status) noexcept;
  // Needs initialize first (kNotInitialized).
  void compile(nQXMDBG100::tStatus2& status) noexcept;
  void release(nQXMDBG100::tStatus2& status) noexcept;

  bool expectsCommitControlOperation() const noexcept;
  bool expectsUncommitControlOperation() const noexcept;
  // {0xFFFFFFFF, 0} when none is expected.
  tControlOperation getCommitControlOperation() const noexcept;
  tControlOperation getUncommitControlOperation() const noexcept;

  tKind getKind() const noexcept { return _kind; }
  const nQXORB100::tGUID& getDefaultDevice() const noexcept { return _device; }
  uint32_t getCompileCount() const noexcept { return _compiles; }

 protected:
  explicit tSpecifier(tKind kind) noexcept;
  virtual ~tSpecifier();
  // Stores a copy of the text; kMemoryFull when it cannot be made.
  void assignText(nQXORB100::tWString& target, const wchar_t* text, size_t length,
                  nQXMDBG100::tStatus2& status) noexcept;
  // Brings the test recording of this specifier up to date.
  void updateRecord() const noexcept;

 private:
  friend class tSpecifierAccess;

  tKind _kind;
  uint64_t _serial;
  iPrimitiveSettingsManager* _manager = nullptr;
  nQXORB100::tGUID _device;
  uint32_t _compiles = 0;
  bool _released = false;
  tSpecifierPrimitive* _primitive = nullptr;
};

class QXMRU_API tRouteSpecifier final : public tSpecifier {
 public:
  enum : uint32_t { kNoModifiers = 0, kInvertSignal = 2 };

  tRouteSpecifier() noexcept;
  ~tRouteSpecifier() override;

  void setSource(const wchar_t* text, size_t length, nQXMDBG100::tStatus2& status) noexcept;
  void setDestination(const wchar_t* text, size_t length, nQXMDBG100::tStatus2& status) noexcept;
  void setSignalModifiers(uint32_t modifiers, nQXMDBG100::tStatus2& status) noexcept;

  const wchar_t* getSource() const noexcept { return _source.data(); }
  const wchar_t* getDestination() const noexcept { return _destination.data(); }
  uint32_t getSignalModifiers() const noexcept { return _modifiers; }

 private:
  nQXORB100::tWString _source;
  nQXORB100::tWString _destination;
  uint32_t _modifiers = kNoModifiers;
};

}  // namespace nQXMRU220

namespace nQXMRU230 {

class QXMRU_API tTerminalOperationSpecifier final : public nQXMRU220::tSpecifier {
 public:
  tTerminalOperationSpecifier() noexcept;
  ~tTerminalOperationSpecifier() override;

  void setTerminal(const wchar_t* text, size_t length, nQXMDBG100::tStatus2& status) noexcept;
  void setWhatToDo(uint32_t whatToDo, nQXMDBG100::tStatus2& status) noexcept;

  const wchar_t* getTerminal() const noexcept { return _terminal.data(); }
  uint32_t getWhatToDo() const noexcept { return _whatToDo; }

 private:
  nQXORB100::tWString _terminal;
  uint32_t _whatToDo = 0;
};

}  // namespace nQXMRU230
