#pragma once
#include "filters/editor/MenuTable.h"
#include "platform/profile/EditorOperation.h"

#include <QString>
#include <optional>

// The start-up operations the viewer asks for under the key "Filter" of the
// shared settings file.
namespace StartupTable {

struct Row {
    EditorOperation operation;
    bool dialog;   // opens the filter browser on `filter`
    bool busy;     // hourglass before the browser opens
    int filter;    // filter browser number (dialog rows)
    std::optional<MenuTable::Command> command; // what a direct row runs
};

// The row of a code, or none.
const Row *find(int code);

// What a start-up value asks for.
enum class Action { Row, Unknown, NotANumber };
struct Lookup {
    Action action;
    const Row *row = nullptr;
};
// A whole number that is in the table gives its row; another number is
// Unknown (save and hand back unchanged); a text that is no number (also a
// missing key) asks for nothing.
Lookup lookup(const QString &value);

} // namespace StartupTable
