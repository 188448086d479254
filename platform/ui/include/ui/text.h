#pragma once
// The one conversion between the framework's Windows-1252 text and Qt's UTF-16.
// Characters outside the code page become '?'.
#include "afx.h"

#include <QChar>
#include <QString>

QString ToQt(const CString& str);
QString ToQt(const char* psz, int nLength = -1);
CString FromQt(const QString& str);

// Whether every character of the text has a byte in Windows-1252 (typed text that does not is
// refused, never stored as '?').
bool AfxFitsWindows1252(const QString& str);

// Single characters, for keyboard input and list items.
QChar AfxCharToQt(char c);
char AfxCharFromQt(QChar qc);
