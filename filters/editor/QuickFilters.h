#pragma once
#include <array>

// The quick filter list of the main window: its 21 entries in list order and
// what each runs.
namespace QuickFilters {

enum class Kind {
    Definitions, // mnuDefinitions with `arg`
    Browser,     // the filter browser on filter `arg`
    Sepia,       // Colorize (0.5, 0.25, 1.0) on the main picture
};

struct Entry {
    const char *text;
    Kind kind;
    int arg;
};

const std::array<Entry, 21> &entries();

} // namespace QuickFilters
