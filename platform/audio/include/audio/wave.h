#pragma once
// The waveform device calls: playback (waveOut*) and capture (waveIn*) of wave buffers, device
// lists and capabilities, and the done notices, over the sound system (ALSA) or a backend that a
// test installs (audio/wavebackend.h).
//
// Devices take PCM and every format the codec layer codes: a compressed format is converted to
// and from 16-bit PCM by the layer when the device is WAVE_MAPPER or opened WAVE_MAPPED (a device
// opened by id without WAVE_MAPPED takes PCM only).
//
// Notices: CALLBACK_THREAD posts MM_WOM_OPEN / MM_WOM_DONE / MM_WOM_CLOSE (MM_WIM_* for
// capture) to the thread id given as the callback, wParam the device handle and lParam the
// WAVEHDR* for the DONE and DATA notices; CALLBACK_FUNCTION calls the function with WOM_* /
// WIM_* from the device's own thread. Handles are process-unique numbers that are never reused,
// so a notice of a device that was closed meanwhile can be told from the current device's.
#include "audio/mmsystem.h"

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;
struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;
using LPHWAVEIN = HWAVEIN*;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);

// waveOutOpen / waveInOpen flags.
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;  // only ask whether the format can be opened
constexpr DWORD WAVE_ALLOWSYNC = 0x0002;
constexpr DWORD WAVE_MAPPED = 0x0004;        // the device id may take a format through conversion
constexpr DWORD WAVE_FORMAT_DIRECT = 0x0008;
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;  // refused: windows get their notices from a thread
constexpr DWORD CALLBACK_TASK = 0x00020000;
constexpr DWORD CALLBACK_THREAD = CALLBACK_TASK;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;  // refused

// Notices (thread messages) and their callback-function names.
constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT WOM_OPEN = MM_WOM_OPEN;
constexpr UINT WOM_CLOSE = MM_WOM_CLOSE;
constexpr UINT WOM_DONE = MM_WOM_DONE;
constexpr UINT WIM_OPEN = MM_WIM_OPEN;
constexpr UINT WIM_CLOSE = MM_WIM_CLOSE;
constexpr UINT WIM_DATA = MM_WIM_DATA;

// Wave errors.
constexpr MMRESULT WAVERR_BASE = 32;
constexpr MMRESULT WAVERR_BADFORMAT = WAVERR_BASE + 0;
constexpr MMRESULT WAVERR_STILLPLAYING = WAVERR_BASE + 1;
constexpr MMRESULT WAVERR_UNPREPARED = WAVERR_BASE + 2;
constexpr MMRESULT WAVERR_SYNC = WAVERR_BASE + 3;

// Standard formats (dwFormats of the capabilities): rate, channels, bits.
constexpr DWORD WAVE_FORMAT_1M08 = 0x00000001;
constexpr DWORD WAVE_FORMAT_1S08 = 0x00000002;
constexpr DWORD WAVE_FORMAT_1M16 = 0x00000004;
constexpr DWORD WAVE_FORMAT_1S16 = 0x00000008;
constexpr DWORD WAVE_FORMAT_2M08 = 0x00000010;
constexpr DWORD WAVE_FORMAT_2S08 = 0x00000020;
constexpr DWORD WAVE_FORMAT_2M16 = 0x00000040;
constexpr DWORD WAVE_FORMAT_2S16 = 0x00000080;
constexpr DWORD WAVE_FORMAT_4M08 = 0x00000100;
constexpr DWORD WAVE_FORMAT_4S08 = 0x00000200;
constexpr DWORD WAVE_FORMAT_4M16 = 0x00000400;
constexpr DWORD WAVE_FORMAT_4S16 = 0x00000800;

// Playback capabilities (dwSupport).
constexpr DWORD WAVECAPS_PITCH = 0x0001;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x0002;
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;
constexpr DWORD WAVECAPS_SYNC = 0x0010;
constexpr DWORD WAVECAPS_SAMPLEACCURATE = 0x0020;

constexpr std::size_t MAXPNAMELEN = 32;

struct WAVEOUTCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    WORD wReserved1 = 0;
    DWORD dwSupport = 0;
};
using LPWAVEOUTCAPS = WAVEOUTCAPS*;

struct WAVEINCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    WORD wReserved1 = 0;
};
using LPWAVEINCAPS = WAVEINCAPS*;

using WAVEOUTPROC = void (*)(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR dwParam2);
using WAVEINPROC = void (*)(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR dwParam2);

// ---- Devices -----------------------------------------------------------------------------------

// Devices by id 0 .. count - 1; WAVE_MAPPER (the system's default device) is always there.
// Capabilities of WAVE_MAPPER describe the default device.
UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT_PTR uDeviceID, LPWAVEOUTCAPS pwoc, UINT cbwoc);
UINT waveInGetNumDevs();
MMRESULT waveInGetDevCaps(UINT_PTR uDeviceID, LPWAVEINCAPS pwic, UINT cbwic);

// ---- Playback ----------------------------------------------------------------------------------

// MMSYSERR_BADDEVICEID for an unknown id, WAVERR_BADFORMAT for a format the device cannot
// take, MMSYSERR_INVALFLAG for CALLBACK_WINDOW / CALLBACK_EVENT, MMSYSERR_ALLOCATED or
// MMSYSERR_NOTENABLED when the sound system refuses the device. With WAVE_FORMAT_QUERY phwo may
// be null and nothing is opened.
MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
// WAVERR_STILLPLAYING while buffers are queued (waveOutReset returns them).
MMRESULT waveOutClose(HWAVEOUT hwo);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
// WAVERR_STILLPLAYING while the buffer is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
// Queues a prepared buffer (WAVERR_UNPREPARED otherwise); when it has been played it is marked
// WHDR_DONE and the done notice follows. A buffer already queued is refused (MMSYSERR_INVALPARAM).
MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveOutPause(HWAVEOUT hwo);
MMRESULT waveOutRestart(HWAVEOUT hwo);
// Stops playback, ends a pause and returns every queued buffer (WHDR_DONE, done notices).
MMRESULT waveOutReset(HWAVEOUT hwo);

// ---- Capture -----------------------------------------------------------------------------------

MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveInClose(HWAVEIN hwi);
MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
// Queues a prepared buffer to be filled; dwBytesRecorded starts at 0. A buffer is returned when
// it holds as many whole blocks of the format as fit in it.
MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveInStart(HWAVEIN hwi);
// Stops capture; the buffer being filled is returned when it holds data, empty ones stay queued.
MMRESULT waveInStop(HWAVEIN hwi);
// Stops capture and returns every queued buffer.
MMRESULT waveInReset(HWAVEIN hwi);
