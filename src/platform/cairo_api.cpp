// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cairo_api.h"

#include <dlfcn.h>

namespace gridtint {

namespace {

const CairoApi* loadCairo() {
    // Kept loaded for the life of the process: its fonts and caches outlive
    // any one document.
    void* library = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static CairoApi api;
    bool complete = true;
#define GRIDTINT_CAIRO_LOAD(name)                                               \
    api.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    complete = complete && api.name != nullptr;
    GRIDTINT_CAIRO_FUNCTIONS(GRIDTINT_CAIRO_LOAD)
#undef GRIDTINT_CAIRO_LOAD
    return complete ? &api : nullptr;
}

}  // namespace

const CairoApi* cairoApi() {
    static const CairoApi* const api = loadCairo();
    return api;
}

}  // namespace gridtint
