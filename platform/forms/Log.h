#pragma once
#include <QLoggingCategory>

// One logging category a layer, named "vistrel.<layer>". Debug and info
// messages are off unless QT_LOGGING_RULES turns them on (for instance
// "vistrel.*.debug=true"); warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
Q_DECLARE_LOGGING_CATEGORY(lcControls)
Q_DECLARE_LOGGING_CATEGORY(lcViewer)
Q_DECLARE_LOGGING_CATEGORY(lcFilters)
Q_DECLARE_LOGGING_CATEGORY(lcQuickview)
