#pragma once
// File > Import RTF: an RTF/CRE dictionary file read into the open, empty dictionary in one
// transaction, so that a cancel or a failure leaves the dictionary as it was.
#include "afx.h"
#include "io/RtfDictClient.h"

class CGlossaristView;

struct RtfImportResult {
    enum Outcome {
        imported,     // committed (possibly with entries skipped, or from a damaged file)
        notRtf,       // refused before reading: not an RTF file
        noEntries,    // an RTF file without dictionary entries
        cancelled,    // undone
        failed,       // undone: the file could not be read or an entry not written
    };
    Outcome outcome = failed;
    CRtfDictClient::Tally tally;
    bool bDamaged = false;
    // The account for the user and its message-box icon.
    CString strMessage;
    UINT nIcon = 0;
};

// Reads file (named strName in the messages) into pRecord, which must be empty. pView, when
// given, parents the status window.
RtfImportResult GlossaristImportRtf(CDictRecord* pRecord, CFile& file, const CString& strName,
                                    CGlossaristView* pView);

// The command: asks for the file, imports it, tells the user what came in and what did not.
void GlossaristOnImportRtf(CGlossaristView& view);
