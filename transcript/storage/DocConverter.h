// Conversion between the word processor's document format and RTF through an outside office
// program run headless (no shell, a private profile with macros disabled, a time-out).
#pragma once

#include "afx.h"

// Failure of a conversion; the message is one of the converter's fixed texts.
class CDocConverterException : public CException
{
    DECLARE_DYNAMIC(CDocConverterException)
public:
    explicit CDocConverterException(const char* pszMessage) : m_strMessage(pszMessage) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
    CString GetErrorMessage() const override { return m_strMessage; }

    CString m_strMessage;
};

class CDocConverter
{
public:
    // Format numbers of Convert.
    enum : short
    {
        FormatDocument = 0,  // the word processor's own ".doc"
        FormatRtf = 6,
    };

    CDocConverter() = default;
    virtual ~CDocConverter() = default;

    // Converts the source file into the destination (the same path converts in place). Throws
    // CDocConverterException: "Can't create Word OLE Automation server." when the converter
    // cannot be started, "Can't open source file." when the source cannot be read, kTimedOut
    // (with the limit) when the conversion runs past the time-out and is stopped, "Unknown
    // exception." when it fails otherwise. The destination is replaced only by a complete result.
    void Convert(CString strSource, CString strDest, short nFormat);
    // 1 when the converter program ("soffice") is found on PATH.
    int IsAvailable();

    // A conversion that has not finished after this long is stopped.
    static constexpr int kTimeoutSeconds = 180;
    void SetTimeout(int nSeconds) { m_nTimeoutSeconds = nSeconds > 0 ? nSeconds : kTimeoutSeconds; }

    static constexpr const char* kTimedOut = "The conversion did not finish within %d seconds and was stopped.";

    static constexpr const char* kNotAvailable = "Microsoft Word is not available on this machine.";

private:
    int m_nTimeoutSeconds = kTimeoutSeconds;
};
