// The program's string table.
#include "GlossaristRes.h"
#include "afx/strres.h"
#include "ui/bars.h"

namespace {

// The document template string holds seven fields parted by newlines, in the order the framework
// reads them; the second is empty, hence the two newlines in a row, and dropping one would shift
// the later fields. In the two format-update questions the first line must stand alone as a
// message, because OfferFormatUpdate cuts the text at the newline when it has no update to offer.
const AFX_STRING_RESOURCE kStrings[] = {
    {IDR_MAINFRAME,
     "Tessaly Dictionary Maintenance\n\nCATDict\nDictionary Files (*.dct)\n.DCT\nGlossarist.Dictionary\nCAT Dictionary"},
    {IDS_APP_TITLE, "Dictionary Maintenance"},
    {IDS_READY, "Ready"},
    {IDS_NO_TRAN_COUNT,
     "This dictionary does not support translated counts.\nDo you wish to update its format at this time?"},
    {IDS_NEEDS_UPDATE,
     "This dictionary needs updated to support this feature.\nDo you wish to update its format at this time?"},
    {IDS_PROOFREAD_STATUS, "PROOFREAD MODE:  Press ESC to stop."},
    {IDS_PROOFREAD_START, "Start Proofread Mode..."},
    {IDS_PROOFREAD_STOP, "Stop Proofread Mode"},
    // The key indicators of the status bar.
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    // Prompts of the tool bar's buttons: the message-pane text, then the tip.
    {ID_FILE_NEW, "Create a new dictionary\nNew"},
    {ID_FILE_OPEN, "Open an existing dictionary\nOpen"},
    {ID_FILE_PRINT, "Print the dictionary list\nPrint"},
    {ID_APP_ABOUT, "Display program information and version\nAbout"},
    {ID_EDIT_DELETE_ENTRY, "Delete the selected entry\nDelete Entry"},
    {ID_EDIT_ADD_ENTRY, "Add a new entry\nAdd Entry"},
    {ID_EDIT_MODIFY_ENTRY, "Modify the selected entry\nModify Entry"},
};

// Registers the table from its constructor during static initialisation, so it must stay below
// kStrings.
const CStringTableRegistrar g_strings(AFX_APP_MODULE, kStrings);

}  // namespace
