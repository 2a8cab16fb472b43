#pragma once

#include <dlfcn.h>

namespace varna {

// A function of a library opened with dlopen, typed as its declaration's
// pointer; false (and a null pointer) when the library lacks it.
template <typename Function>
bool ResolveSymbol(void* library, const char* name, Function& to) {
    to = reinterpret_cast<Function>(::dlsym(library, name));
    return to != nullptr;
}

}  // namespace varna
