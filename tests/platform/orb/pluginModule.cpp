// A library that registers one class while it is loaded.
#include "qxorb/tClass.h"

namespace {

void* gPluginID = nullptr;
nQXORB100::tClassImplementation gPlugin("test::tPluginObject", &nQXORB100::tClassImplementation::createAbstract,
                                        &nQXORB100::tClassImplementation::deleteAbstract, &gPluginID);

}  // namespace
