// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for a text module of another build, which the renderer must
// refuse before it calls any of its drawing. Built twice: stating an
// interface version other than the program's, and with no version entry at
// all (the entry points of a build before there was one).
#include <cstddef>
#include <cstdlib>

#include "platform/text_drawer.h"

#define EXPORT __attribute__((visibility("default")))

extern "C" {

#ifdef STALE_WITH_VERSION
EXPORT int gridtint_text_abi_version(void) { return GRIDTINT_TEXT_ABI_VERSION + 1; }
#endif

EXPORT int gridtint_text_size(const char*, size_t, int*, int*) { std::abort(); }
EXPORT int gridtint_text_draw(const char*, size_t, unsigned char*, int, int, int) { std::abort(); }
EXPORT bool gridtint_qt_text_cell(const char*, std::size_t, void*) { std::abort(); }
}
