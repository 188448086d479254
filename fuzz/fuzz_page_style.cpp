// Page and paragraph style records in both stored forms, at the version the first bytes give.
#include "fuzz_env.h"

#include "afx.h"
#include "model/TessPageProp.h"
#include "model/TessParaProp.h"
#include "afx/istream.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tessfuzz::Setup();
    return 0;
}

// The input starts with three bytes: a version with the low byte first, then flags, where bit 0
// picks the archive form and bit 1 the page record. DC 00 03 means version 220, archive, page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int version = data[0] | (data[1] << 8);
    const bool archive = data[2] & 1;
    const bool page = data[2] & 2;
    const uint8_t* body = data + 3;
    const size_t n = size - 3;
    // A CException is an ordinary outcome for a malformed record; other exceptions leave the
    // function and end the run.
    try {
        if (archive) {
            CMemFile file(const_cast<BYTE*>(body), static_cast<UINT>(n));
            CArchive ar(&file, CArchive::load);
            if (page) {
                CTessPageProp p;
                p.Serialize(ar, version);
                (void)p.GetPrintLineHeight(15840);
            } else {
                CTessParaProp p;
                p.Serialize(ar, version);
            }
        } else {
            // The stream is reference counted, so it lives on the heap and is given up with
            // Release, not delete.
            auto* stream = new CMemStream(std::vector<BYTE>(body, body + n));
            try {
                if (page) {
                    CTessPageProp p;
                    p.Serialize(stream, version, 0);
                    (void)p.GetPrintLineHeight(15840);
                    (void)p.GetHeaderHeight();
                    (void)p.GetFooterHeight();
                } else {
                    CTessParaProp p;
                    p.Serialize(stream, version, 0);
                }
            } catch (...) {
                // Dropping the reference before rethrowing keeps a rejected record from leaking
                // its stream.
                stream->Release();
                throw;
            }
            stream->Release();
        }
    } catch (const CException&) {
    }
    return 0;
}
