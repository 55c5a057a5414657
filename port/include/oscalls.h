#ifndef QV_OSCALLS_H
#define QV_OSCALLS_H
/*
 * The port side of the console-OS shim: the EEPROM image and its file, and
 * the clock source. The game-facing calls are declared in oslib.h.
 */
#include "oslib.h"

#ifdef __cplusplus
extern "C" {
#endif

extern u8 eeprom[EEPROM_IMAGE_SIZE];
extern char eepromPath[1025];
extern s32 eepromLoaded;

/* Chooses eepromPath: "--eeprom-file", else "$S/eeprom.bin" ("$S/eeprom-server.bin" on a dedicated server). */
void osEepromSetPath(void);
/* Reads the image once per run; later calls do nothing. */
void osEeepromLoad(const char *path);
/* Rewrites the whole image through a temporary file; 0 on success, -1 logged. */
s32 osEeepromSave(const char *path);
/*
 * With hold 1, write transfers change the image in memory only and return 0;
 * with hold 0 again the image is saved once if a transfer changed it (a
 * failure is logged as a save's is, and the image keeps the new bytes). For
 * a burst of transfers that stands or falls as a whole: a first start's pak
 * set-up makes some ninety, each a synced save of its own. Returns the
 * release's save result (0 when nothing was to be saved).
 */
s32 osEepromHoldSaves(s32 hold);

/*
 * The clock behind osGetTime: a function returning console counts, or null
 * for the host's microsecond timer (floor(us x 46,875 / 1,000)). Lets the
 * frame timing be driven by a scripted clock.
 */
void osSetTimeSource(OSTime (*source)(void));

#ifdef __cplusplus
}
#endif

#endif
