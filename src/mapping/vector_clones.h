// SPDX-License-Identifier: GPL-3.0-or-later
// Marks a loop function to be built also for wider vector units, the widest
// one the processor has being chosen when the program loads. Only for loops
// of exactly rounded operations (add, subtract, multiply, divide, square
// root, compare): every width then gives the same bits, since the library is
// built without contraction into fused multiply-adds. Where the toolchain
// cannot do this the mark is empty and the loop is built once.
//
// ThreadSanitizer builds go without: the clones' resolver runs while the
// program is being loaded, before the sanitizer's runtime is ready, and the
// program would crash there (GRIDTINT_NO_VECTOR_CLONES turns them off too).
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__) && !defined(GRIDTINT_NO_VECTOR_CLONES)
#define GRIDTINT_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define GRIDTINT_VECTOR_CLONES
#endif
