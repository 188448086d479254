#pragma once
// The framework core: value types, collections, files, archives, run-time classes, exceptions,
// synchronisation, streams, the user-interface service and the clock.
#include "afx/wintypes.h"
#include "afx/cobject.h"
#include "afx/cstring.h"
#include "afx/exceptions.h"
#include "afx/collections.h"
#include "afx/codepage.h"
#include "afx/file.h"
#include "afx/path.h"
#include "afx/filefind.h"
#include "afx/archive.h"
#include "afx/sync.h"
#include "afx/istream.h"
#include "afx/ui_service.h"
#include "afx/clock.h"
