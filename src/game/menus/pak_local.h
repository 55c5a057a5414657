#ifndef QV_GAME_PAK_LOCAL_H
#define QV_GAME_PAK_LOCAL_H
/* Internals shared by the pak files (pak.cpp, pak_repair.cpp, pak_init.cpp). */
#include "game/pak.h"

/* A console switch given on the command line ("-scrub", "-forceversion"). */
bool pakArgPresent(const char *name);
/* Bytes of the device's note that writes may reach: the whole EEPROM on device 4. */
u32 pakNoteBytes(s8 device);
/* An id for a new file: skips 0 (it ends id lists) and ids already in use. */
u32 pakFreshFileId(s8 device);
/* A device-access result as a file result: no pak, EEPROM write failure, else fatal. */
s32 pakDeviceError(s32 result);

#endif
