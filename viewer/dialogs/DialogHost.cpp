/*
 * Holds one process-wide host pointer; setDialogHost replaces it, and null clears it.
 */
#include "viewer/dialogs/DialogHost.h"

namespace {
DialogHost *g_host = nullptr;
}

void setDialogHost(DialogHost *host)
{
    g_host = host;
}

DialogHost *dialogHost()
{
    return g_host;
}
