#ifndef QV_DISCORD_H
#define QV_DISCORD_H
/*
 * Rich presence: what the player is doing, shown by a chat program running
 * on the same machine through its local socket (port/src/online/discord.cpp).
 * Start-up calls discordInit, the main tick discordTick once a frame and
 * the exit handler discordShutdown (declared in bootsvc.h and framesvc.h).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void discordInit(void);
void discordTick(void);
void discordShutdown(void);

/* Seconds since 1970 (stepped with the frames when the fixed frame step is
 * on, so repeated runs see the same intervals); tests replace it. */
extern u64 (*g_DiscordClock)(void);

/* Tests: how many times the ten socket names were tried since the reset. */
u32 discordConnectScansForTests(void);
/* Tests: closes the socket, forgets the text last sent, restores the clock. */
void discordResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
