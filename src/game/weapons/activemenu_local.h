#ifndef QV_GAME_ACTIVEMENU_LOCAL_H
#define QV_GAME_ACTIVEMENU_LOCAL_H
/* Internals of the active menu and the services of other subsystems it calls. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct prop;
union handlerdata;
typedef union Gfx Gfx;

/* Writes text into dst (at most maxchars characters and a terminator) with its first "%d" replaced by
 * value; every other character, "%" included, is copied as it stands. */
void amFormatCount(char *dst, s32 maxchars, const char *text, s32 value);

/* The firing range (its weapon slot and whether its weapon is in play). */
extern s32 g_FrIsValidWeapon;
s32 frGetSlot(void);
s32 frGetWeaponBySlot(s32 slot);

/* Simulant orders of a match. */
const char *botGetCommandName(s32 command);
s32 botGetCommand(const struct chrdata *chr);
void botcmdApply(struct chrdata *chr, u32 command);
void botApplyAttack(struct chrdata *chr, struct prop *target);

#ifdef __cplusplus
}
#endif

#endif
