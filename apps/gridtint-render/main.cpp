#include <cstdio>

int main(int argc, char**) {
    // The stages behind the renderer are still being built.
    std::fprintf(stderr, "gridtint-render: not available yet\n");
    return argc > 1 ? 1 : 2;
}
