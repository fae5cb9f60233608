/*
 * Opens the library at QXSLSDC_PATH when an object is constructed and closes it when the object
 * ends. A failed load is recorded as a test failure and leaves the function pointers null, so a
 * caller checks ready() before calling through them.
 */
#pragma once
// The catalogue library as its readers reach it: loaded at run time, its
// three functions looked up by name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "qxslsdc/catalogue.h"

struct tCatalogueLibrary {
  void* handle = nullptr;
  decltype(&libqxslgetAllClasses) getAllClasses = nullptr;
  decltype(&libqxslgetClassAttribute) getClassAttribute = nullptr;
  decltype(&libqxslgetFileAttribute) getFileAttribute = nullptr;

  tCatalogueLibrary() {
    handle = dlopen(QXSLSDC_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      ADD_FAILURE() << dlerror();
      return;
    }
    // dlsym gives null for a name it cannot find. Nothing is reported here; ready() turns false
    // instead.
    getAllClasses = reinterpret_cast<decltype(getAllClasses)>(dlsym(handle, "libqxslgetAllClasses"));
    getClassAttribute = reinterpret_cast<decltype(getClassAttribute)>(dlsym(handle, "libqxslgetClassAttribute"));
    getFileAttribute = reinterpret_cast<decltype(getFileAttribute)>(dlsym(handle, "libqxslgetFileAttribute"));
  }
  tCatalogueLibrary(const tCatalogueLibrary&) = delete;
  tCatalogueLibrary& operator=(const tCatalogueLibrary&) = delete;
  ~tCatalogueLibrary() {
    if (handle != nullptr) dlclose(handle);
  }
  bool ready() const { return getAllClasses != nullptr && getClassAttribute != nullptr && getFileAttribute != nullptr; }
};
