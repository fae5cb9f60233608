#pragma once
// Error texts from the IVI engine's error information, in a given language.
// One accessor is built when the library loads, over a translator wrapper of
// its own (errorAccessor()); the exports do not use it.

#include <cstdint>

#include "mwivi/iviwrapper/IviWrapperInterface.h"
#include "mwivi/iviwrapper/MxlWrapper.h"

namespace mwivi {

// 0xBFFA0058: a null buffer or out pointer, with the comment item
// "Null parameter received.".
inline constexpr int32_t kNullParameterError = static_cast<int32_t>(0xBFFA0058u);

// Buffer of getErrorMessage.
inline constexpr size_t kErrorMessageBufferSize = 256;

class ErrorAccessorInterface {
 public:
  virtual ~ErrorAccessorInterface() = default;
  virtual void getErrorMessage(int32_t language, int32_t code, char* buffer, uint32_t flags) = 0;
  virtual int32_t getErrorInfoText(int32_t language, IviWrapperInterface& wrapper, bool hideParameterErrors,
                                   int32_t* primaryOut, int32_t bufferSize, char* buffer, uint32_t flags) = 0;
  virtual void getPendingErrorText(int32_t language, IviWrapperFactoryInterface& factory, int32_t expectedCode,
                                   int32_t bufferSize, char* buffer, uint32_t flags) = 0;
};

class ErrorAccessor : public ErrorAccessorInterface {
 public:
  // `mxl` is not owned.
  explicit ErrorAccessor(MxlWrapper* mxl) noexcept : _mxl(mxl) {}

  // The static description of `code` into `buffer`, which is taken to hold
  // kErrorMessageBufferSize bytes (at most 255 characters are written); an
  // empty text for code 0.
  void getErrorMessage(int32_t language, int32_t code, char* buffer, uint32_t flags) override;

  // The error information of the facade's session as one text: the message
  // of the primary code, of the secondary code (unless it is 0, or, with
  // `hideParameterErrors`, a parameter-position code 1 to 9), and the
  // elaboration (read into 1024 bytes), joined by "\n\n". With bufferSize 0
  // the codes are read from the attributes, which keeps the information, and
  // the result is the length the text needs with its NUL (0 when there is
  // neither a primary code nor text); with a buffer they are read with
  // Ivi_GetErrorInfo, which clears it, the text is cut to the buffer and the
  // result is 0. A negative engine result is returned as it is. A negative
  // size throws 0xBFFA0010, a buffer or primaryOut missing for a buffer
  // 0xBFFA0058; nothing is written then.
  int32_t getErrorInfoText(int32_t language, IviWrapperInterface& wrapper, bool hideParameterErrors,
                           int32_t* primaryOut, int32_t bufferSize, char* buffer, uint32_t flags) override;

  // The error information pending on session 0 when its primary code is
  // `expectedCode`: with another code the buffer is emptied. Nothing for
  // expectedCode 0, or a positive size without a buffer.
  void getPendingErrorText(int32_t language, IviWrapperFactoryInterface& factory, int32_t expectedCode,
                           int32_t bufferSize, char* buffer, uint32_t flags) override;

 private:
  MxlWrapper* _mxl;
};

// The accessor built at load.
ErrorAccessorInterface& errorAccessor() noexcept;

}  // namespace mwivi
