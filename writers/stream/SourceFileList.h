#pragma once
// The files a disk source plays one after another, and the one open now. The driver opens each
// path its own way (a header to skip, a window to reset) through the function it passes in.
#include "stream/StenoStream.h"

#include <vector>

class CSourceFileList {
public:
    static constexpr UINT kOpenRead = CFile::modeRead | CFile::shareDenyWrite;

    // The paths to read, in reading order; reading starts over from the first.
    void SetPaths(std::vector<CString> paths)
    {
        m_Paths = std::move(paths);
        m_nIndex = 0;
    }
    const std::vector<CString>& GetPaths() const { return m_Paths; }

    BOOL IsOpen() const { return m_bOpen; }
    CFile& File() { return m_File; }

    // Opens strPath for reading, denying others write access, in place of the open file:
    // StenoStreamReady, else StenoStreamFileError.
    int Open(const CString& strPath)
    {
        CloseFile();
        if (!m_File.Open(strPath, kOpenRead))
            return StenoStreamFileError;
        m_bOpen = TRUE;
        return StenoStreamReady;
    }

    // Starts over: open(first path)'s result, StenoStreamFileError when there is no path.
    template <class OpenFn> int OpenFirst(OpenFn open)
    {
        m_nIndex = 0;
        return m_Paths.empty() ? StenoStreamFileError : open(m_Paths[0]);
    }

    // The open file has ended: closes it and opens the next path with open(). StenoStreamNotReady
    // (read on) when it opened; StenoStreamEndOfFile after the last path or when it cannot open.
    template <class OpenFn> int OpenNext(OpenFn open)
    {
        CloseFile();
        if (m_nIndex + 1 >= static_cast<int>(m_Paths.size()))
            return StenoStreamEndOfFile;
        ++m_nIndex;
        return open(m_Paths[static_cast<size_t>(m_nIndex)]) == StenoStreamReady ? StenoStreamNotReady
                                                                               : StenoStreamEndOfFile;
    }

    void CloseFile()
    {
        if (m_bOpen) {
            m_File.Close();
            m_bOpen = FALSE;
        }
    }

    // Closes the open file and forgets the paths.
    void Clear()
    {
        CloseFile();
        m_Paths.clear();
        m_nIndex = 0;
    }

private:
    BOOL m_bOpen = FALSE;
    CFile m_File;
    std::vector<CString> m_Paths;
    int m_nIndex = 0;
};
