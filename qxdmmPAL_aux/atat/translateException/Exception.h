#pragma once
// The auxiliary library's exception: a status (code and JSON detail) on its
// way from a failure to the export that reports it. Nothing else in the
// library throws, and no export lets one out.

#include <exception>

#include "qxerr/Status.h"

namespace qxerr {

class ExceptionBase {
 public:
  ExceptionBase() noexcept = default;
  // A copy takes the detail and the code; when the detail cannot be copied it
  // still takes the code, so no failure turns into success on the way.
  ExceptionBase(const ExceptionBase& other) noexcept;
  // Takes the other's detail buffer; the other is left without one.
  ExceptionBase(ExceptionBase&& other) noexcept;
  ExceptionBase& operator=(const ExceptionBase&) = delete;
  virtual ~ExceptionBase() = default;

  // The JSON detail, or "" when there is none.
  virtual const char* detailText() const noexcept;

  Status status;
};

class Exception : public virtual ExceptionBase, public virtual std::exception {
 public:
  Exception() noexcept = default;
  Exception(const Exception& other) noexcept : ExceptionBase(other), std::exception(other) {}
  Exception(Exception&& other) noexcept : ExceptionBase(static_cast<ExceptionBase&&>(other)), std::exception(other) {}
  Exception& operator=(const Exception&) = delete;
  ~Exception() override = default;

  // The JSON detail, or "" when there is none.
  const char* what() const noexcept override;
};

}  // namespace qxerr
