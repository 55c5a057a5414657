/* The boss file record and title flags, for programs linked without the
 * console save layer (the system file reads and writes them). */
#include "game/bossfile.h"

#define QV_WEAK __attribute__((weak))

QV_WEAK bossfile g_BossFile;
QV_WEAK u8 g_AltTitleUnlocked;
QV_WEAK u8 g_AltTitleEnabled;
