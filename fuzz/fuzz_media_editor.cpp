// The media editor over a fuzzed media record file: copy, remove, paste and insert, with times
// taken from the input's first bytes.
#include "fuzz_env.h"

#include "media/TessMediaEditor.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tessfuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t t[3] = {0, 0, 0};
    if (size < sizeof(t) + 1)
        return 0;
    std::memcpy(t, data, sizeof(t));
    const uint8_t op = data[sizeof(t)];
    const std::string path =
        tessfuzz::WriteInput("take.dm", data + sizeof(t) + 1, size - sizeof(t) - 1);
    CTessMediaEditor editor(tessfuzz::Dir().c_str());
    switch (op % 4) {
    case 0:
        if (editor.Copy(path.c_str(), t[0], t[1], nullptr))
            editor.Paste(path.c_str(), t[2], t[2], nullptr);
        break;
    case 1:
        editor.Remove(path.c_str(), t[0], t[1], nullptr);
        break;
    case 2:
        editor.Cut(path.c_str(), t[0], t[1], nullptr);
        break;
    default:
        editor.InsertSilence(path.c_str(), CTime32(t[0]), CTimeSpan32(t[1]));
        break;
    }
    editor.DeleteMediaBuffers();
    return 0;
}
