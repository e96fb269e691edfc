/*
 * Defines each layer's logging category; the QtWarningMsg default passes warnings and above and
 * keeps debug and info off.
 */
#include "platform/forms/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "vistrel.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEngine, "vistrel.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcControls, "vistrel.controls", QtWarningMsg)
Q_LOGGING_CATEGORY(lcViewer, "vistrel.viewer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFilters, "vistrel.filters", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQuickview, "vistrel.quickview", QtWarningMsg)
