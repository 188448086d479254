/*
 * Maps a writer-type id to its catalogue row and to the driver registered for it, and turns the
 * two into a closed steno source. Drivers add themselves while the program loads, through
 * StenoStreamRegisterDriver, into one mutex-guarded table indexed by id. The manager holds no data
 * of its own: it answers questions about a type from the constant rows and asks the table only to
 * configure or create. A source made by NewStenoStream goes back through DeleteStenoStream.
 */
#include "catalogue/StenoStreamManager.h"

#include "catalogue/StenoStreamDrivers.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr DWORD P = kStenoStreamTypePort;
constexpr DWORD R = kStenoStreamTypeRealtime;
constexpr DWORD C = kStenoStreamTypeConfigure;

// Ids run from 1 to 23 (21 is not used).
constexpr long kMaxId = 23;

struct CDriverTable {
    std::mutex mutex;
    std::array<CStenoStreamDriver, kMaxId + 1> drivers{};
};

// The table is a local static because registrations run from static objects in other source files,
// whose order of construction is not fixed. The first caller builds it, whichever that is.
CDriverTable& Drivers()
{
    static CDriverTable table;
    return table;
}

bool HasRow(long nID)
{
    // The loop stops before the closing all-zero row, so id 0 counts as having no row.
    for (int i = 0; i < kStenoStreamTypeCount; ++i)
        if (StenoStreamTypeTable[i].id == nID)
            return true;
    return false;
}

}  // namespace

// Row order is display order and differs from id order: index 0 holds id 2. The initializers are
// constants, so the rows are ready before any driver registers at load. The name with \xE9 is
// split in two literals because the "a" after it would otherwise be read as another hex digit.
const StenoStreamType StenoStreamTypeTable[kStenoStreamTypeCount + 1] = {
    {"Stentura Realtime", 2, P | R},
    {"Flash Realtime", 1, P | R},
    {"XScribe Realtime", 3, P | R},
    {"Stentura Disk", 4, 0},
    {"Flash Download", 5, P},
    {"Impact Disk", 6, 0},
    {"Impact Realtime", 7, P | R},
    {"Tessaly steno file", 8, 0},
    {"XScribe Disk", 9, 0},
    {"Stentura Download", 10, P},
    {"Gemini Realtime", 11, P | R},
    {"Baron Realtime", 12, P | R},
    {"Merit Realtime", 13, P | R},
    {"Merit Download", 14, P},
    {"Baron Download", 15, P},
    {"XScribe Download", 16, P},
    {"Tr\xE9" "al Realtime", 17, R},
    {"Writer Emulator", 18, R},
    {"LightSpeed Realtime", 19, P | R},
    {"Stentura USB Realtime", 20, C | R},
    {"RTF Steno File", 22, 0},
    {"Mira USB Realtime", 23, R},
    {"", 0, 0},
};

// --- Driver registry -------------------------------------------------------------------------------

CStenoStreamDriver StenoStreamGetDriver(long nID)
{
    if (nID < 0 || nID > kMaxId)
        return {};
    CDriverTable& t = Drivers();
    // The driver is copied out under the lock, so the caller can run it after the lock is
    // released.
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.drivers[static_cast<size_t>(nID)];
}

void StenoStreamRegisterDriver(long nID, CStenoStreamDriver driver)
{
    // HasRow turns away 0, 21 and negative ids; the second test keeps the array index in range
    // should a row with an id above 23 be added.
    if (!HasRow(nID) || nID > kMaxId) {
        std::fprintf(stderr, "Strokewire: a driver was registered for writer type %ld, which the catalogue does not have\n", nID);
        std::abort();
    }
    CDriverTable& t = Drivers();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.drivers[static_cast<size_t>(nID)].make) {
        std::fprintf(stderr, "Strokewire: two drivers were registered for writer type %ld\n", nID);
        std::abort();
    }
    t.drivers[static_cast<size_t>(nID)] = driver;
}

// An id without a row changes nothing and gives an empty driver. Putting in a driver with a null
// make leaves the type without a source; passing the returned driver back restores it.
CStenoStreamDriver StenoStreamReplaceDriver(long nID, CStenoStreamDriver driver)
{
    if (!HasRow(nID) || nID > kMaxId)
        return {};
    CDriverTable& t = Drivers();
    std::lock_guard<std::mutex> lock(t.mutex);
    CStenoStreamDriver old = t.drivers[static_cast<size_t>(nID)];
    t.drivers[static_cast<size_t>(nID)] = driver;
    return old;
}

// --- The catalogue --------------------------------------------------------------------------------

CStenoStreamManager::~CStenoStreamManager() = default;

const StenoStreamType* CStenoStreamManager::Find(long nID)
{
    for (int i = 0; i < kStenoStreamTypeCount; ++i)
        if (StenoStreamTypeTable[i].id == nID)
            return &StenoStreamTypeTable[i];
    return nullptr;
}

long CStenoStreamManager::GetIndexID(int nIndex) const
{
    return nIndex >= 0 && nIndex < kStenoStreamTypeCount ? StenoStreamTypeTable[nIndex].id : -1;
}

CString CStenoStreamManager::GetName(long nID) const
{
    const StenoStreamType* row = Find(nID);
    return row ? CString(row->name) : CString();
}

long CStenoStreamManager::GetID(CString strName) const
{
    // The comparison is byte for byte, so case counts, and an empty name gives -1 because the
    // closing row is not searched.
    for (int i = 0; i < kStenoStreamTypeCount; ++i)
        if (std::strcmp(StenoStreamTypeTable[i].name, strName.GetString()) == 0)
            return StenoStreamTypeTable[i].id;
    return -1;
}

int CStenoStreamManager::IsRealtime(long nID) const
{
    const StenoStreamType* row = Find(nID);
    return row && (row->flags & kStenoStreamTypeRealtime) ? 1 : 0;
}

int CStenoStreamManager::IsPortNeeded(long nID) const
{
    const StenoStreamType* row = Find(nID);
    return row && (row->flags & kStenoStreamTypePort) ? 1 : 0;
}

int CStenoStreamManager::IsConfigureNeeded(long nID) const
{
    const StenoStreamType* row = Find(nID);
    return row && (row->flags & kStenoStreamTypeConfigure) ? 1 : 0;
}

void CStenoStreamManager::Configure(long nID)
{
    if (!IsConfigureNeeded(nID))
        return;
    const CStenoStreamDriver driver = StenoStreamGetDriver(nID);
    if (driver.configure)
        driver.configure();
}

CStenoStream* CStenoStreamManager::NewStenoStream(long nID)
{
    if (!Find(nID))
        return nullptr;
    const CStenoStreamDriver driver = StenoStreamGetDriver(nID);
    // Tested before the prompt below, so the user is not asked to prepare a writer that has no
    // driver.
    if (!driver.make)
        return nullptr;
    if (nID == 15)
        AfxMessageBox("Press the writer SEND key.\nWait for the message:  SEND WELCOME.\nSelect OK or press ENTER.", MB_OK);
    CStenoStream* pStream = nullptr;
    // Only running out of memory becomes null; other exceptions from the maker reach the caller.
    try {
        pStream = driver.make(nID);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (pStream)
        pStream->SetIsRealtime(IsRealtime(nID));
    return pStream;
}

void CStenoStreamManager::DeleteStenoStream(CStenoStream* pStream)
{
    if (!pStream)
        return;
    // Closed while the object is still whole, which also covers a maker that does not wrap its
    // driver in TStenoStreamClosing.
    pStream->Close();
    delete pStream;
}
