#pragma once
// For tests that run the real viewer: whether it answers, and what it wrote.
#include "tests/support/TestSupport.h"
#include "platform/dde/Dde.h"
#include "platform/profile/ConfigFile.h"

namespace viewerprocess {

// The viewer answers on its hand-over topic.
inline bool viewerUp(int ms = 30000)
{
    return testsupport::waitFor([] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, ms);
}

// A key of the program folder's settings.
inline QString key(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

} // namespace viewerprocess
