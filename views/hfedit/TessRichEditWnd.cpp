// The editor's window: painting, scrolling, mouse, keys and commands.
#include "TessRichEditCtrl.h"

void CTessRichEditCtrl::ScrollWindowToCaret(int /*nDirection*/) {}
