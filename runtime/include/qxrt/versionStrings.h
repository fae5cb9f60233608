#pragma once
// The library's version strings: nine "nQXVersion_<key>=<value>" texts and a
// null pointer, naming this library by its component.

// CompanyName, LegalCopyright, ProductName, OriginalFilename, FileDescription,
// ProductVersion, FileVersion, InternalName, Comments.
const char* const* versionStrings() noexcept;
