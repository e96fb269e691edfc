/*
 * Stores one process-wide PicViewerHost pointer, set and read without ownership.
 */
#include "controls/PicViewerHost.h"

namespace {
PicViewerHost *g_host = nullptr;
}

void setPicViewerHost(PicViewerHost *host)
{
    g_host = host;
}

PicViewerHost *picViewerHost()
{
    return g_host;
}
