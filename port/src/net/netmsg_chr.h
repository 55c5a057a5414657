#ifndef QV_NETMSG_CHR_H
#define QV_NETMSG_CHR_H
/* Inside the network library: damage to characters and lost guns. */
#include "types.h"
#include "net.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct gset;
struct prop;

/* Flags of SVC_CHR_DAMAGE: what the hit carries. */
#define NETCHRDMG_SHIELD 0x01
#define NETCHRDMG_EXPLOSION 0x02
#define NETCHRDMG_GSET 0x04
#define NETCHRDMG_ATTACKER 0x08
#define NETCHRDMG_PROP2 0x10
#define NETCHRDMG_HITPOS 0x20
#define NETCHRDMG_EXPLOSIONPOS 0x40

/* The hit as the server's character damage takes it; hitpos is three s16 or null. */
u32 netmsgSvcChrDamageWrite(netbuf *dst, struct chrdata *chr, f32 damage, coord *vector, struct gset *gset,
	struct prop *aprop, s32 hitpart, s32 damageshield, struct prop *prop2, s32 side, s16 *hitpos, s32 explosion,
	coord *explosionpos);
u32 netmsgSvcChrDamageRead(netbuf *src, netclient *cl);
/* A positive damage with a position explodes the held gun; otherwise the player loses it. */
u32 netmsgSvcChrDisarmWrite(netbuf *dst, struct chrdata *chr, struct prop *attacker, s32 weaponnum, f32 damage,
	coord *pos);
u32 netmsgSvcChrDisarmRead(netbuf *src, netclient *cl);

#ifdef __cplusplus
}
#endif

#endif
