#ifndef QV_QVGUI_BRIDGE_H
#define QV_QVGUI_BRIDGE_H
/*
 * The GUI bridge: plain getters and setters through which GUI screens read
 * and change game state instead of reaching into the game's records. Every
 * player number is checked: 0 to 15 name a multiplayer player
 * configuration; anything else is ignored or reads as empty or 0. Texts
 * point into game-owned storage and stay valid until it changes. Main
 * thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] player configurations
/* At most 14 characters, always terminated. */
void mpPlayerConfigSetName(s32 player, const char *name);
const char *mpPlayerConfigGetName(s32 player);
/* Stores both ids (at most 63 characters; null reads as empty) and takes
 * the multiplayer head and body numbers from their catalog entries, 0 when
 * an id names no head or body with a multiplayer index. */
void mpPlayerConfigSetHeadBody(s32 player, const char *headId, const char *bodyId);
void mpPlayerConfigSetHeadId(s32 player, const char *id);
void mpPlayerConfigSetBodyId(s32 player, const char *id);
const char *mpPlayerConfigGetHeadId(s32 player);
const char *mpPlayerConfigGetBodyId(s32 player);
u8 mpPlayerConfigGetHead(s32 player);
u8 mpPlayerConfigGetBody(s32 player);

#ifdef __cplusplus
}
#endif

#endif
