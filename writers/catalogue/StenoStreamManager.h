#pragma once
// The writer-type catalogue and factory: the 22 writer types (display name, id, flags) and the
// one place where programs get a steno source for a writer-type id and hand it back.
#include "afx.h"
#include "stream/StenoStream.h"

// The writer-type id, stored by the programs as "Writer"/"Type".
typedef long StenoStreamId;

// One catalogue row.
struct StenoStreamType {
    char name[25];  // display name, Windows-1252, NUL-padded
    long id;
    DWORD flags;    // the kStenoStreamType... bits
};

constexpr DWORD kStenoStreamTypeConfigure = 0x2000;  // the type has a configuration dialog
constexpr DWORD kStenoStreamTypePort = 0x4000;       // the driver opens the serial port of the profile
constexpr DWORD kStenoStreamTypeRealtime = 0x8000;   // the source delivers strokes live

constexpr int kStenoStreamTypeCount = 22;
// The 22 rows in catalogue order, then one all-zero row that no operation returns.
extern const StenoStreamType StenoStreamTypeTable[kStenoStreamTypeCount + 1];

class CStenoStreamManager {
public:
    CStenoStreamManager() = default;
    CStenoStreamManager(const CStenoStreamManager&) {}
    CStenoStreamManager& operator=(const CStenoStreamManager&) { return *this; }
    virtual ~CStenoStreamManager();

    int GetTotalStreams() const { return kStenoStreamTypeCount; }
    // The id of row nIndex (0 to 21); -1 for any other index.
    long GetIndexID(int nIndex) const;
    // The name of the first row with that id; empty when no row has it.
    CString GetName(long nID) const;
    // The id of the first row whose name equals strName exactly; -1 when none does.
    long GetID(CString strName) const;
    int IsRealtime(long nID) const;
    int IsPortNeeded(long nID) const;
    int IsConfigureNeeded(long nID) const;
    // Runs the type's configuration dialog (only id 20 has one).
    void Configure(long nID);

    // A new closed source of that writer type, its realtime flag set from the catalogue; null
    // for an id that no row has, for a type whose driver this build does not have, and when
    // memory runs out. The caller gives it back through DeleteStenoStream.
    CStenoStream* NewStenoStream(long nID);
    // Deletes the source (closing it when still open); null is ignored.
    void DeleteStenoStream(CStenoStream* pStream);

private:
    static const StenoStreamType* Find(long nID);
};
