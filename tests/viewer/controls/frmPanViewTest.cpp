#include "PaneFixture.h"
