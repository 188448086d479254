#pragma once
/* Input reports of the Tréal steno writer, a vendor-specific HID device (vendor 0x0DC6,
 * product 1, usage page 0xFFA1). One reader thread hands every report to the caller's callback,
 * byte by byte, and says when all keys are up. */

#define HIDLATCH_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* All keys are up (value 0, index 0); also sent once when a read fails, and the reader ends. */
#define TREAL_MSG_RELEASED 10001
/* One byte of a report with a key down: value = the byte (0 to 255), index = its position. */
#define TREAL_MSG_KEYBYTE 10003

/* Called on the reader thread, one call after another. Byte 0 of a report is its report id (0 on
 * a device without numbered reports), as the HID reports of the writer are laid out. */
typedef void (*TrealCallback)(int message, int value, int index);

/* Finds the writer and starts the reader with the callback: nonzero when it runs, 0 when no
 * writer is present or the reader cannot start. A reader that still runs is stopped first. */
HIDLATCH_API int OpenTrealKeyboard(TrealCallback callback);

/* Nonzero while the reader started last runs; 0 once it has ended by itself (the writer was
 * taken away or a read failed) or was stopped, and when none was started. */
HIDLATCH_API int IsTrealKeyboardReading(void);

/* Stops the reader: once it returns, no further callback is made. Nothing happens when no
 * reader runs. Returns nonzero. */
HIDLATCH_API int CloseTrealKeyboard(void);

#ifdef __cplusplus
}
#endif
