#pragma once
#include <cstdio>
#include <cstdlib>

// Ends the fuzz run with a finding when a property of the code under test
// does not hold for the input.
inline void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}
