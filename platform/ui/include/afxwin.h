#pragma once
// The window layer: the framework core plus windows, dialogs, controls, drawing, frames,
// views, documents and the application object on Qt.
#include "afx.h"
#include "afx/cmdtarget.h"
#include "afx/document.h"
#include "afx/geometry.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/dialog.h"
#include "ui/filedialog.h"
#include "ui/font.h"
#include "ui/frame.h"
#include "ui/placement.h"
#include "ui/qtui.h"
#include "ui/syscolor.h"
#include "ui/text.h"
#include "ui/wnd.h"
