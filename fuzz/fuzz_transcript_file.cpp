// A transcript file (".trn", a compound file): open it, then write the page image and the
// litigation exports of what was read, as a user saving the opened transcript would.
#include "fuzz_env.h"

#include "model/TranscriptDoc.h"

namespace {

class CFuzzDoc : public CTranscriptDoc {
public:
    CFuzzDoc() { m_bAutoDelete = FALSE; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tessfuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tessfuzz::WriteInput("in.trn", data, size);
    CFuzzDoc doc;
    try {
        if (!doc.OpenRegularStorage(path.c_str()))
            return 0;
        const std::string out = tessfuzz::Dir() + "/out.txt";
        doc.SaveInterchangeFile(out.c_str(), &CTranscriptDoc::ArchivePageImage);
        doc.SaveInterchangeFile(out.c_str(), &CTranscriptDoc::ArchiveSummation);
    } catch (const CException&) {
    }
    return 0;
}
