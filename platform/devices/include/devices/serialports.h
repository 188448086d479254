// Serial port names and the device nodes behind them.
//
// "COMn" names the n-th serial device of the machine, counting the nodes listed by
// AfxEnumerateSerialDevices from 1, unless the setting
//   HKEY_CURRENT_USER\Software\Veltrane\Tessaly\Serial Ports, value "COMn"
// names a device node for it.
#pragma once

#include "afx.h"

#include <string>
#include <vector>

// Parses a plain port name, "COMn" or "\\.\COMn" (letters in any case, n from 1 to
// 9999 without leading zeros). Returns FALSE for anything else.
BOOL AfxParseCommPortName(LPCTSTR name, int* number);

// The serial device nodes of the machine, found in sysfs without opening them: the
// UARTs that exist (ttyS*, whose "type" is not 0), then the USB serial adapters
// (ttyUSB*) and the USB modems (ttyACM*), each group in numeric order. The roots
// are for tests; null takes /sys/class/tty and /dev.
std::vector<CString> AfxEnumerateSerialDevices(const char* sysClassTty = nullptr, const char* devDir = nullptr);

// The device node of COMn: the setting when present, else the n-th enumerated
// device; empty when neither exists.
CString AfxGetCommDevicePath(int number);
// Stores (or, with an empty path, removes) the device node of COMn. The path must
// be absolute.
BOOL AfxSetCommDevicePath(int number, LPCTSTR path);

// The DOS names of the ports that exist ("COM1", "COM2", ...): one for every
// enumerated device and one for every port named in the setting, in numeric order.
std::vector<CString> AfxQueryCommPortNames();
