#pragma once
// Whole-file text input and output of the import/export sessions. Failures
// raise 0xBFFA0003 (reading) or 0xBFFA0004 (writing) with the caller's path.

#include <string>

namespace impexp {

class TextFileReaderInterface {
 public:
  virtual std::string readAll() = 0;
  virtual ~TextFileReaderInterface() = default;
};

// Regular files only: a FIFO, a directory or a device is refused before
// anything is read.
class TextFileReader : public TextFileReaderInterface {
 public:
  explicit TextFileReader(const std::string& path);
  std::string readAll() override;
  ~TextFileReader() override;
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

 private:
  std::string _path;
  int _fd = -1;
};

class TextFileWriterInterface {
 public:
  virtual void write(const void* data, size_t length) = 0;
  virtual ~TextFileWriterInterface() = default;
};

// Replaces the file's content only once the whole text is written: the text
// goes into a new file beside the target (its mode, or 0666 less the umask
// for a new file), which is then renamed over it; a symbolic link is
// followed, so the link stays. A target that is not a regular file, or a
// directory without room for the new file, is written in place. A failure
// leaves an existing file as it was (apart from an in-place write) and no
// temporary file behind.
class TextFileWriter : public TextFileWriterInterface {
 public:
  explicit TextFileWriter(const std::string& path) : _path(path) {}
  void write(const void* data, size_t length) override;

 private:
  std::string _path;
};

}  // namespace impexp
