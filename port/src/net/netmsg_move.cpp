/*
 * Movement and state sync: the players' moves both ways, the simulants and
 * NPCs with their periodic checksums and resyncs, the prop resync, the
 * scores and objective states, and the simulant moves of the client that
 * holds simulant authority.
 *
 * Readers consume their whole payload (every optional part the flags
 * announce) before deciding whether to apply it, so a skipped entity never
 * shifts the next message; counts from the wire are bounded before they
 * index anything (simulants to 32 and g_BotCount). A reader returns the
 * buffer's error flag, and 1 itself only for a message that is malformed
 * in a way the buffer cannot see.
 *
 * A simulant's move goes only when it changed (its angle and rooms only
 * when they did), once more on coming to rest, and whole at a refresh
 * spread over the simulant slots, so a lost move or a client that came
 * into the game late catches up within two refreshes. It goes whole, too,
 * while the simulant authority reports it somewhere else.
 *
 * The server trusts no client: a move with a non-finite field or an ack
 * of a tick it never sent is dropped; lean, crouch and angles are clamped
 * to what input makes; a respawn request counts only while the player is
 * dead; a position counts only within a reachable step, through no
 * background wall and above a floor room, else the client is forced back.
 * A client acts only on its own player.
 *
 * Index: [SECTION] helpers, player moves, simulants, NPCs, props and
 * scores, simulant authority, resync requests, trace.
 */
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "game/bg.h"
#include "game/bmove.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/hudmsg.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "net_internal.h"
#include "netmsg_move.h"
#include "netplayers.h"
#include "netsched.h"
#include "netsync.h"
#include "system.h"

/* The characters' library: a weak reference, since not every program that
 * carries the network library has it (then only a simulant's look angle,
 * which is its brain's, is set). */
extern "C" void chrSetLookAngle(chrdata *chr, f32 angle) __attribute__((weak));

extern "C" f32 cdFindGroundInfoAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol,
	u8 *floortype, u16 *floorflags, RoomNum *floorroom, s32 *inlift, struct prop **lift);

namespace {

u32 s_ChrDesyncCount, s_ChrResyncLastReq;
u32 s_NpcDesyncCount, s_NpcResyncLastReq;
/* Per client and resync bit: the tick of the last request honoured. */
u32 s_ResyncReqAt[NET_MAX_CLIENTS][8];
u8 s_ResyncReqSeen[NET_MAX_CLIENTS];
/* Millisecond stamp of the last refused-position line per client. */
u32 s_RejectLogAt[NET_MAX_CLIENTS];
u8 s_RejectLogged[NET_MAX_CLIENTS];

bool s_inGame(const netclient *cl)
{
	return cl && cl->state == CLSTATE_GAME;
}

bool s_isSimulant(const chrdata *chr)
{
	return chr && chr->prop && chr->aibot;
}

/* A prop reference; the first pass of a two-pass reader only consumes it,
 * so a missing prop is warned about once. */
prop *s_readPropQuiet(netbuf *src, bool quiet)
{
	if (quiet) {
		(void)netbufReadU32(src);
		return nullptr;
	}
	return netbufReadPropPtr(src);
}

/* The character of a character or player prop; null for anything else, so
 * a hostile id naming an object is never read as a character. */
chrdata *s_chrOf(prop *p)
{
	return p && (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) ? p->chr : nullptr;
}

/* The server's number of a player this machine numbers n. */
u32 s_serverNum(u32 n)
{
	return g_NetMode == NETMODE_CLIENT && n < 8 ? (u32)netLocalPlayerSlot((s32)n) : n;
}

bool s_finite(f32 v)
{
	return isfinite(v);
}

f32 s_clamp(f32 v, f32 lo, f32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

void s_initRooms(s16 *rooms)
{
	rooms[0] = -1;
	for (s32 i = 1; i < NET_ROOMS_MAX; i++) {
		rooms[i] = 0;
	}
}

/* Copies up to and including the first negative entry. */
void s_copyRoomsToTerminator(s16 *dst, const s16 *src)
{
	for (s32 i = 0; i < NET_ROOMS_MAX; i++) {
		dst[i] = src[i];
		if (src[i] < 0) {
			break;
		}
	}
}

u8 s_chrFlags(chrdata *chr)
{
	u8 flags = 0;
	flags |= (chr->actiontype == ACT_DEAD || chr->actiontype == ACT_DIE) ? 0x01 : 0;
	flags |= (chr->hidden & 0x20000000u) ? 0x02 : 0;
	flags |= chr->target != -1 ? 0x04 : 0;
	flags |= (chr->aibot && chr->aibot->respawning) ? 0x08 : 0;
	return flags;
}

prop *s_targetProp(const chrdata *chr)
{
	if (chr->target < 0 || !g_Vars.props || chr->target >= g_Vars.maxprops) {
		return nullptr;
	}
	return &g_Vars.props[chr->target];
}

s16 s_propIndex(const prop *p)
{
	if (!p || !g_Vars.props || p < g_Vars.props || p >= g_Vars.props + g_Vars.maxprops) {
		return -1;
	}
	return (s16)(p - g_Vars.props);
}

/* The fields SVC_CHR_MOVE and a resync entry carry, read whole first. */
struct chrmove {
	coord pos;
	f32 angle;
	s16 rooms[NET_ROOMS_MAX];
	f32 speeds[3];
	s8 myaction;
	u8 actiontype;
	f32 up[3];
};

struct chrstate {
	u8 flags;
	f32 damage, cshield;
	s32 weapon;
	s8 gunfunc;
	s16 ammo[2];
	s8 team;
	f32 blur;
	u8 fadealpha, fadein;
};

void s_writeChrMoveBody(netbuf *dst, chrdata *chr, bool withflags)
{
	if (withflags) {
		netbufWriteU8(dst, 3);
	}
	netbufWriteCoord(dst, &chr->prop->pos);
	netbufWriteF32(dst, chrGetInverseTheta(chr));
	netbufWriteRooms(dst, chr->prop->rooms, NET_ROOMS_MAX);
}

void s_writeChrSpeedsAndAction(netbuf *dst, chrdata *chr)
{
	netbufWriteF32(dst, chr->aibot->speedmultforwards);
	netbufWriteF32(dst, chr->aibot->speedmultsideways);
	netbufWriteF32(dst, chr->aibot->speedtheta);
	netbufWriteS8(dst, (s8)chr->myaction);
	netbufWriteU8(dst, (u8)chr->actiontype);
}

void s_writeUp(netbuf *dst, const chrdata *chr)
{
	for (s32 i = 0; i < 3; i++) {
		netbufWriteF32(dst, chr->surface_up[i]);
	}
}

void s_readUp(netbuf *src, f32 *up)
{
	for (s32 i = 0; i < 3; i++) {
		up[i] = netbufReadF32(src);
	}
}

void s_writeChrStateBody(netbuf *dst, chrdata *chr)
{
	netbufWriteU8(dst, s_chrFlags(chr));
	netbufWriteF32(dst, chr->damage);
	netbufWriteF32(dst, chr->cshield);
	netWriteWeaponRef(dst, chr->aibot->weaponnum);
	netbufWriteS8(dst, chr->aibot->gunfunc ? 1 : 0);
	netbufWriteS16(dst, (s16)chr->aibot->loadedammo[0]);
	netbufWriteS16(dst, (s16)chr->aibot->loadedammo[1]);
	netbufWriteS8(dst, (s8)chr->team);
	netbufWriteF32(dst, (f32)chr->blurdrugamount);
	netbufWriteU8(dst, chr->fadealpha);
	netbufWriteU8(dst, chr->aibot->fadeintimer60);
}

void s_readChrStateBody(netbuf *src, chrstate &s)
{
	s.flags = netbufReadU8(src);
	s.damage = netbufReadF32(src);
	s.cshield = netbufReadF32(src);
	s.weapon = netReadWeaponRef(src);
	s.gunfunc = netbufReadS8(src);
	s.ammo[0] = netbufReadS16(src);
	s.ammo[1] = netbufReadS16(src);
	s.team = netbufReadS8(src);
	s.blur = netbufReadF32(src);
	s.fadealpha = netbufReadU8(src);
	s.fadein = netbufReadU8(src);
}

void s_applyChrState(chrdata *chr, const chrstate &s)
{
	chr->damage = s.damage;
	chr->cshield = s.cshield;
	if (s.weapon >= 1 && s.weapon <= 95) {
		chr->aibot->weaponnum = s.weapon;
	}
	chr->aibot->gunfunc = s.gunfunc ? 1 : 0;
	chr->aibot->loadedammo[0] = s.ammo[0];
	chr->aibot->loadedammo[1] = s.ammo[1];
	chr->team = (u8)s.team;
	/* A hostile value must not overflow the conversion. */
	chr->blurdrugamount = s_finite(s.blur) ? (s16)s_clamp(s.blur, -32768.0f, 32767.0f) : 0;
	chr->fadealpha = s.fadealpha;
	chr->aibot->respawning = (s.flags & 0x08) ? 1 : 0;
	chr->aibot->fadeintimer60 = s.fadein;
}

/* A received action type. The character's action state is one union of every action's: entering another action
 * from a message leaves the last action's fields there, which the new action's tick would read as its own (another
 * action's counters taken for a go-pos's waypoint pointers), so that state starts cleared. */
void s_setActionType(chrdata *chr, s32 actiontype)
{
	if (chr->actiontype != actiontype) {
		memset((u8 *)&chr->act_stand, 0, offsetof(chrdata, sumground) - offsetof(chrdata, act_stand));
	}
	chr->actiontype = (s8)actiontype;
}

void s_applyChrMove(chrdata *chr, const chrmove &m, bool angle, bool rooms, bool allrooms)
{
	/* A position that is no position moves nobody. */
	if (!isfinite(m.pos.x) || !isfinite(m.pos.y) || !isfinite(m.pos.z)) {
		return;
	}
	chr->prevpos = chr->prop->pos;
	chr->prop->pos = m.pos;
	chr->myaction = (u8)m.myaction;
	/* An action the game has no state for would run past its tables. */
	if (m.actiontype <= ACT_SKJUMP) {
		s_setActionType(chr, m.actiontype);
	}
	if (angle) {
		if (chrSetLookAngle) {
			chrSetLookAngle(chr, m.angle);
		} else if (chr->aibot) {
			chr->aibot->lookangle = m.angle;
		}
	}
	if (chr->aibot) {
		chr->aibot->speedmultforwards = m.speeds[0];
		chr->aibot->speedmultsideways = m.speeds[1];
		chr->aibot->speedtheta = m.speeds[2];
	}
	for (s32 i = 0; i < 3; i++) {
		chr->surface_up[i] = m.up[i];
	}
	if (rooms && netRoomsValid(m.rooms)) {
		if (allrooms) {
			memcpy(chr->prop->rooms, m.rooms, sizeof(m.rooms));
		} else {
			s_copyRoomsToTerminator(chr->prop->rooms, m.rooms);
		}
	}
}

/* Puts the character's model root at its prop's position. The character
 * tick goes on from the root, not from the prop, so a position taken from
 * the machine that drives the simulant must move the root too, or the next
 * tick puts the simulant back where this machine's own tick had it. Only a
 * character root is moved: any other root node's position is the shared
 * model definition's. */
void s_chrRootToProp(chrdata *chr)
{
	model *m = chr->model;
	modelnode *root = m && m->definition ? m->definition->rootnode : nullptr;
	if (!root || (root->type & 0xff) != MODELNODETYPE_CHRINFO || !modelGetNodeRwData(m, root)) {
		return;
	}
	modelSetRootPosition(m, &chr->prop->pos);
}

/* What the last SVC_CHR_MOVE of each simulant slot told clients. The move
 * goes again only when a field changed (the angle and the rooms only when
 * they did), once more when the simulant has come to rest (the receiver
 * then holds prevpos at its position, as a stream of full moves leaves
 * it), and whole every NET_CHR_MOVE_REFRESH_TICKS ticks, the slots spread
 * over those ticks, so that a lost unreliable move or a client that was
 * not yet in game catches up. */
struct chrmovesent {
	const chrdata *chr;
	u32 syncid;
	coord pos;
	u32 angle; /* bit pattern */
	s16 rooms[NET_ROOMS_MAX];
	/* speeds (3), surface_up (3) as bit patterns, then myaction and actiontype */
	u32 rest[8];
	u8 valid, settled;
};
chrmovesent s_ChrMoveSent[BOT_MAX];

/* Where the simulant authority last reported each slot's simulant. The
 * authority runs its own simulant tick between the server's moves; the
 * server's tick goes on from the report, but moves on by its own step, and a
 * report too far from the server's simulant is refused, so a simulant
 * standing on the server may stand elsewhere on the authority: a report away
 * from the server's position has the next move go whole, as one for a
 * client that lost the last move. */
struct chrmovereport {
	const chrdata *chr;
	u32 syncid;
	coord pos;
	u8 valid;
};
chrmovereport s_ChrMoveReported[BOT_MAX];

/* The simulant slot of a character, -1 for none. The schedule writes the
 * simulants in slot order, so the slot after the last one found is tried
 * first. */
s32 s_botSlot(const chrdata *chr)
{
	static s32 s_next;
	const s32 n = netBotCount();
	if (s_next < n && g_MpBotChrPtrs[s_next] == chr) {
		return s_next++;
	}
	for (s32 i = 0; i < n; i++) {
		if (g_MpBotChrPtrs[i] == chr) {
			s_next = i + 1;
			return i;
		}
	}
	return -1;
}

void s_chrMoveNow(chrdata *chr, chrmovesent &m)
{
	m.chr = chr;
	m.syncid = chr->prop->syncid;
	m.pos = chr->prop->pos;
	const f32 angle = chrGetInverseTheta(chr);
	memcpy(&m.angle, &angle, sizeof(angle));
	s_initRooms(m.rooms);
	s_copyRoomsToTerminator(m.rooms, chr->prop->rooms);
	const f32 f[6] = {chr->aibot->speedmultforwards, chr->aibot->speedmultsideways, chr->aibot->speedtheta,
		chr->surface_up[0], chr->surface_up[1], chr->surface_up[2]};
	memcpy(m.rest, f, sizeof(f));
	m.rest[6] = (u32)(u8)chr->myaction;
	m.rest[7] = (u32)(u8)chr->actiontype;
	m.valid = 1;
	m.settled = 0;
}

/* Counts one checksum result; 1 when a resync should be requested now. */
bool s_desync(u32 &count, u32 &lastreq, bool bad)
{
	if (!bad) {
		count = 0;
		return false;
	}
	count++;
	if (count > 2 && g_NetTick - lastreq > 300) {
		return true;
	}
	return false;
}

} // namespace

extern "C" {

// [SECTION] player moves

u32 netmsgClcMoveWrite(netbuf *dst)
{
	netclient *me = g_NetLocalClient;
	if (!me) {
		return dst->error;
	}
	netbufWriteU8(dst, CLC_MOVE);
	netbufWriteU32(dst, me->inmove[0].tick);
	netbufWritePlayerMove(dst, &me->outmove[0]);
	return dst->error;
}

u32 netmsgSvcPlayerMoveWrite(netbuf *dst, netclient *cl)
{
	netmsgWriteId(dst, SVC_PLAYER_MOVE);
	netbufWriteU8(dst, (u8)cl->id);
	netbufWriteU32(dst, cl->inmove[0].tick);
	netbufWritePlayerMove(dst, &cl->outmove[0]);
	if ((cl->outmove[0].ucmd & UCMD_FORCEMOVE) && cl->player && cl->player->prop) {
		netbufWriteRooms(dst, cl->player->prop->rooms, NET_ROOMS_MAX);
	}
	return dst->error;
}

/* The server's check of a client's reported position against the last one
 * it accepted: a reachable step, no background wall between, a floor room
 * below. Props and doors are left out so lag never refuses a move. */
static bool s_positionPlausible(netclient *cl, const netplayermove &m)
{
	player *p = cl->player;
	if (!p || !p->prop) {
		return true;
	}
	const netplayermove &last = cl->inmove[0];
	coord from = last.tick ? last.pos : p->prop->pos;
	u32 ticks = last.tick ? m.tick - last.tick : 60;
	if (ticks > NET_MOVE_MAX_STEP_TICKS) {
		ticks = NET_MOVE_MAX_STEP_TICKS;
	}
	const f32 dx = m.pos.x - from.x;
	const f32 dz = m.pos.z - from.z;
	const f32 limit = 1.5f * NET_MOVE_TOP_GROUND_SPEED * (f32)ticks + 10.0f;
	if (dx * dx + dz * dz > limit * limit) {
		return false;
	}
	if (!g_Rooms || g_Vars.roomcount <= 0) {
		return true; /* no background loaded: nothing to test against */
	}
	RoomNum rooms[8];
	for (s32 i = 0; i < 8; i++) {
		rooms[i] = -1;
	}
	func0f065e74(&p->prop->pos, p->prop->rooms, &m.pos, rooms);
	if (rooms[0] == -1) {
		bmoveFindEnteredRoomsByPos(p, &m.pos, rooms);
	}
	if (rooms[0] == -1) {
		return false;
	}
	if (!cdTestLos04(&from, p->prop->rooms, &m.pos, CDTYPE_BG)) {
		return false;
	}
	const f32 ground = cdFindGroundInfoAtCyl(&m.pos, 20.0f, rooms, nullptr, nullptr, nullptr, nullptr, nullptr,
		nullptr);
	return ground > -30000.0f;
}

u32 netmsgClcMoveRead(netbuf *src, netclient *cl)
{
	const u32 ack = netbufReadU32(src);
	netplayermove m = {};
	netbufReadPlayerMove(src, &m);
	if (src->error || !s_inGame(cl)) {
		return src->error;
	}
	const bool finite = s_finite(m.leanofs) && s_finite(m.crouchofs) && s_finite(m.movespeed[0])
		&& s_finite(m.movespeed[1]) && s_finite(m.angles[0]) && s_finite(m.angles[1]) && s_finite(m.crosspos[0])
		&& s_finite(m.crosspos[1]) && s_finite(m.pos.x) && s_finite(m.pos.y) && s_finite(m.pos.z)
		&& s_finite(m.zoomfov);
	if (!finite || ack > g_NetTick) {
		sysLogPrintf(LOG_WARNING, "NET: rejected CLC_MOVE from client %u (%s)", cl->id,
			finite ? "ack ahead of the server" : "non-finite field");
		return 0;
	}
	/* What input can make, no more. */
	m.leanofs = s_clamp(m.leanofs, -1.0f, 1.0f);
	m.crouchofs = s_clamp(m.crouchofs, -90.0f, 0.0f);
	/* The heading is the player's vv_theta, in degrees. */
	m.angles[0] = fmodf(m.angles[0], 360.0f);
	if (m.angles[0] < 0) {
		m.angles[0] += 360.0f;
	}
	m.angles[1] = s_clamp(m.angles[1], -90.0f, 90.0f);
	m.movespeed[0] = s_clamp(m.movespeed[0], -1.0f, 1.0f);
	m.movespeed[1] = s_clamp(m.movespeed[1], -1.0f, 1.0f);
	/* Only the server forces moves. */
	m.ucmd &= ~UCMD_FORCEMOVE;
	if ((m.ucmd & 0x08000000u) && !(cl->player && cl->player->isdead)) {
		m.ucmd &= ~0x08000000u;
	}
	if ((m.ucmd & 0x80) && m.weaponnum == 0) {
		/* No weapon at all: a dead player's gun being put away, asked for every move until the new life. It
		 * needs nothing the player could lack and changes nothing here, so it goes without the refusal's warning. */
		m.weaponnum = -1;
		m.ucmd &= ~0x180u;
	} else if ((m.ucmd & 0x80) && m.weaponnum > 0) {
		const s32 dual = (m.ucmd & 0x100) != 0;
		if (!netmsgClientCanSelectWeapon(cl, m.weaponnum, dual)) {
			sysLogPrintf(LOG_WARNING, "NET: rejected CLC_MOVE weapon select from client %u (weapon=%d dual=%d)",
				cl->id, m.weaponnum, dual);
			m.weaponnum = -1;
			m.ucmd &= ~0x180u;
		}
	}
	cl->outmoveack = ack;
	if (cl->inmove[0].tick != 0 && (s32)(m.tick - cl->inmove[0].tick) <= 0) {
		return 0;
	}
	player *p = cl->player;
	if (cl->forcetick && p && ack < cl->forcetick) {
		/* The client has not seen the forced move yet: overrule it. */
		if ((p->ucmd & 0x20000000u) && p->prop) {
			m.pos = p->prop->pos;
		}
		if (p->ucmd & 0x40000000u) {
			m.angles[0] = p->vv_theta;
			m.angles[1] = p->vv_verta;
		}
	} else {
		if (cl->forcetick && p) {
			cl->forcetick = 0;
			p->ucmd &= ~UCMD_FORCEMOVE;
			sysLogPrintf(LOG_NOTE, "NET: client %u successfully forcemoved", cl->id);
			/* The forced position is the baseline the next step is measured from. */
			if (p->prop) {
				cl->inmove[0].pos = p->prop->pos;
			}
		}
	}
	if (!cl->forcetick && p && p->prop && !s_positionPlausible(cl, m)) {
		const u32 now = g_NetMsClock ? g_NetMsClock() : 0;
		const u32 idx = cl->id < NET_MAX_CLIENTS ? cl->id : 0;
		if (!s_RejectLogged[idx] || now - s_RejectLogAt[idx] >= 1000) {
			sysLogPrintf(LOG_WARNING, "NET: rejected CLC_MOVE position from client %u", cl->id);
			s_RejectLogged[idx] = 1;
			s_RejectLogAt[idx] = now;
		}
		/* Back to where the server has the player; the send schedule sees the
		 * bits and makes the move outstanding. */
		m.pos = p->prop->pos;
		p->ucmd |= 0x60000000u;
	}
	cl->inmove[1] = cl->inmove[0];
	cl->inmove[0] = m;
	cl->lerpticks = 0;
	return 0;
}

u32 netmsgSvcPlayerMoveRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 id = netbufReadU8(src);
	const u32 ack = netbufReadU32(src);
	netplayermove m = {};
	netbufReadPlayerMove(src, &m);
	s16 rooms[NET_ROOMS_MAX];
	s_initRooms(rooms);
	if (m.ucmd & UCMD_FORCEMOVE) {
		netbufReadRooms(src, rooms, NET_ROOMS_MAX);
	}
	netclient *me = g_NetLocalClient;
	if (src->error || !me || me->state < CLSTATE_GAME) {
		return src->error;
	}
	if (id >= NET_MAX_CLIENTS) {
		sysLogPrintf(LOG_WARNING, "NET: PlayerMove: client id %u out of range", id);
		return 1;
	}
	netclient *who = &g_NetClients[id];
	if (who->state <= CLSTATE_LOBBY) {
		return 0;
	}
	if (g_SysLogVerbose && who != me && (m.ucmd & 0x01) && !(who->inmove[0].ucmd & 0x01)) {
		sysLogPrintf(LOG_VERBOSE, "NET.TRACE: tick=%u player=%u trigger", g_NetTick, s_serverNum(who->playernum));
	}
	who->inmove[1] = who->inmove[0];
	who->inmove[0] = m;
	who->outmoveack = ack;
	who->lerpticks = 0;
	if (who == me && (m.ucmd & UCMD_FORCEMOVE) && me->player && me->player->prop && rooms[0] >= 0
		&& netRoomsValid(rooms) && s_finite(m.pos.x) && s_finite(m.pos.y) && s_finite(m.pos.z)) {
		player *p = me->player;
		prop *pr = p->prop;
		const bool active = pr->active;
		if (active) {
			propDeregisterRooms(pr);
		}
		pr->pos = m.pos;
		memcpy(pr->rooms, rooms, sizeof(rooms));
		if (active) {
			propRegisterRooms(pr);
		}
		if (s_finite(m.angles[0])) {
			p->vv_theta = m.angles[0];
		}
		if (m.ucmd & 0x80000000u) {
			const f32 ground = cdFindGroundInfoAtCyl(&pr->pos, 20.0f, pr->rooms, nullptr, nullptr, nullptr, nullptr,
				nullptr, nullptr);
			if (ground > -30000.0f) {
				pr->pos.y = ground;
			}
		}
	}
	return 0;
}

// [SECTION] simulants

u32 netmsgSvcChrMoveWriteFlags(netbuf *dst, chrdata *chr, u8 flags)
{
	if (!s_isSimulant(chr)) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_CHR_MOVE);
	netbufWritePropPtr(dst, chr->prop);
	netbufWriteU8(dst, flags & 0x03);
	netbufWriteCoord(dst, &chr->prop->pos);
	if (flags & 0x01) {
		netbufWriteF32(dst, chrGetInverseTheta(chr));
	}
	if (flags & 0x02) {
		netbufWriteRooms(dst, chr->prop->rooms, NET_ROOMS_MAX);
	}
	s_writeChrSpeedsAndAction(dst, chr);
	s_writeUp(dst, chr);
	return dst->error;
}

u32 netmsgSvcChrMoveWrite(netbuf *dst, chrdata *chr)
{
	if (!s_isSimulant(chr)) {
		return dst->error;
	}
	chrmovesent now;
	s_chrMoveNow(chr, now);
	const s32 slot = s_botSlot(chr);
	chrmovesent *last = slot >= 0 ? &s_ChrMoveSent[slot] : nullptr;
	const bool known = last && last->valid && last->chr == chr && last->syncid == now.syncid;
	const bool angle = !known || last->angle != now.angle;
	const bool rooms = !known || !propRoomsEqual(last->rooms, now.rooms);
	const bool moved = angle || rooms || memcmp(&last->pos, &now.pos, sizeof(now.pos)) != 0
		|| memcmp(last->rest, now.rest, sizeof(now.rest)) != 0;
	chrmovereport *rep = slot >= 0 ? &s_ChrMoveReported[slot] : nullptr;
	const bool strayed = rep && rep->valid && rep->chr == chr && rep->syncid == now.syncid
		&& memcmp(&rep->pos, &now.pos, sizeof(now.pos)) != 0;
	if (rep) {
		rep->valid = 0;
	}
	const bool refresh = !known || strayed || (g_NetTick + (u32)slot) % NET_CHR_MOVE_REFRESH_TICKS == 0;
	if (!refresh && !moved && last->settled) {
		return dst->error;
	}
	const u8 flags = refresh ? 0x03 : (u8)((angle ? 0x01 : 0) | (rooms ? 0x02 : 0));
	netmsgSvcChrMoveWriteFlags(dst, chr, flags);
	if (last) {
		*last = now;
		last->settled = !moved;
	}
	return dst->error;
}

void netChrMoveSentReset(void)
{
	memset(s_ChrMoveSent, 0, sizeof(s_ChrMoveSent));
	memset(s_ChrMoveReported, 0, sizeof(s_ChrMoveReported));
}

u32 netmsgSvcChrMoveRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	const u8 flags = netbufReadU8(src);
	chrmove m = {};
	s_initRooms(m.rooms);
	netbufReadCoord(src, &m.pos);
	if (flags & 0x01) {
		m.angle = netbufReadF32(src);
	}
	if (flags & 0x02) {
		netbufReadRooms(src, m.rooms, NET_ROOMS_MAX);
	}
	for (f32 &s : m.speeds) {
		s = netbufReadF32(src);
	}
	m.myaction = netbufReadS8(src);
	m.actiontype = netbufReadU8(src);
	s_readUp(src, m.up);
	if (src->error || !g_NetLocalClient || g_NetLocalClient->state <= CLSTATE_LOBBY) {
		return src->error;
	}
	if (s_isSimulant(s_chrOf(p))) {
		s_applyChrMove(p->chr, m, flags & 0x01, flags & 0x02, false);
	}
	return 0;
}

u32 netmsgSvcChrStateWrite(netbuf *dst, chrdata *chr)
{
	if (!s_isSimulant(chr)) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_CHR_STATE);
	netbufWritePropPtr(dst, chr->prop);
	s_writeChrStateBody(dst, chr);
	return dst->error;
}

u32 netmsgSvcChrStateRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	chrstate s = {};
	s_readChrStateBody(src, s);
	if (src->error || !g_NetLocalClient || g_NetLocalClient->state <= CLSTATE_LOBBY) {
		return src->error;
	}
	if (s_isSimulant(s_chrOf(p))) {
		s_applyChrState(p->chr, s);
	}
	return 0;
}

u32 netmsgSvcChrSyncWrite(netbuf *dst)
{
	netmsgWriteId(dst, SVC_CHR_SYNC);
	netbufWriteU32(dst, g_NetTick);
	netbufWriteU8(dst, (u8)netBotCount());
	netbufWriteU32(dst, netChrSyncChecksum());
	return dst->error;
}

u32 netmsgSvcChrSyncRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u32 tick = netbufReadU32(src);
	const u8 count = netbufReadU8(src);
	const u32 crc = netbufReadU32(src);
	if (src->error || !s_inGame(g_NetLocalClient) || g_NetLocalBotAuthority) {
		return src->error;
	}
	bool bad;
	if (count != (u32)netBotCount()) {
		sysLogPrintf(LOG_NOTE, "NET: chr sync mismatch at tick %u: server has %u bots, we have %u", tick,
			(u32)count, (u32)netBotCount());
		bad = true;
	} else {
		const u32 local = netChrSyncChecksum();
		bad = local != crc;
		if (bad) {
			sysLogPrintf(LOG_NOTE, "NET: chr desync detected at tick %u: server=0x%08x local=0x%08x", tick, crc,
				local);
		}
	}
	if (s_desync(s_ChrDesyncCount, s_ChrResyncLastReq, bad)) {
		sysLogPrintf(LOG_NOTE, "NET: requesting chr resync after %u consecutive desyncs", s_ChrDesyncCount);
		g_NetPendingResyncReqFlags |= 0x01;
		s_ChrResyncLastReq = g_NetTick;
		s_ChrDesyncCount = 0;
	}
	return 0;
}

u32 netmsgSvcChrResyncWrite(netbuf *dst)
{
	const s32 n = netBotCount();
	netmsgWriteId(dst, SVC_CHR_RESYNC);
	netbufWriteU32(dst, g_NetTick);
	netbufWriteU8(dst, (u8)n);
	for (s32 i = 0; i < n; i++) {
		chrdata *chr = g_MpBotChrPtrs[i];
		if (!s_isSimulant(chr)) {
			/* A complete entry of zeroes keeps the layout fixed. */
			static const u8 zero[NET_CHR_RESYNC_EMPTY_BYTES] = {};
			netbufWriteData(dst, zero, sizeof(zero));
			continue;
		}
		netbufWritePropPtr(dst, chr->prop);
		s_writeChrMoveBody(dst, chr, false);
		s_writeChrSpeedsAndAction(dst, chr);
		s_writeChrStateBody(dst, chr);
		netbufWritePropPtr(dst, s_targetProp(chr));
	}
	return dst->error;
}

u32 netmsgSvcChrResyncRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u32 tick = netbufReadU32(src);
	const u8 count = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE, "NET: received chr resync at tick %u for %u bots", tick, (u32)count);
	const bool authority = g_NetLocalBotAuthority != 0;
	if (authority) {
		sysLogPrintf(LOG_NOTE, "NET: skipping chr resync apply \u2014 we are bot authority");
	}
	if (count > BOT_MAX) {
		return 1;
	}
	/* Two passes: the whole message is read before any entry applies. */
	const u32 start = src->rp;
	for (s32 pass = 0; pass < 2; pass++) {
	src->rp = start;
	for (u32 i = 0; i < count; i++) {
		prop *p = s_readPropQuiet(src, pass == 0);
		chrmove m = {};
		s_initRooms(m.rooms);
		netbufReadCoord(src, &m.pos);
		m.angle = netbufReadF32(src);
		netbufReadRooms(src, m.rooms, NET_ROOMS_MAX);
		for (f32 &s : m.speeds) {
			s = netbufReadF32(src);
		}
		m.myaction = netbufReadS8(src);
		m.actiontype = netbufReadU8(src);
		chrstate s = {};
		s_readChrStateBody(src, s);
		prop *target = s_readPropQuiet(src, pass == 0);
		if (src->error) {
			return src->error;
		}
		if (pass == 0 || !s_inGame(g_NetLocalClient) || authority || !s_isSimulant(s_chrOf(p))) {
			continue;
		}
		chrdata *chr = p->chr;
		/* Up vectors are not part of a resync: keep the local ones. */
		for (s32 k = 0; k < 3; k++) {
			m.up[k] = chr->surface_up[k];
		}
		s_applyChrMove(chr, m, true, true, true);
		s_applyChrState(chr, s);
		chr->target = s_propIndex(target);
	}
	}
	s_ChrDesyncCount = 0;
	return 0;
}

// [SECTION] NPCs

u32 netmsgSvcNpcMoveWrite(netbuf *dst, chrdata *chr)
{
	if (!netIsNpc(chr)) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_NPC_MOVE);
	netbufWritePropPtr(dst, chr->prop);
	s_writeChrMoveBody(dst, chr, false);
	netbufWriteS8(dst, (s8)chr->myaction);
	netbufWriteU8(dst, (u8)chr->actiontype);
	s_writeUp(dst, chr);
	return dst->error;
}

u32 netmsgSvcNpcMoveRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	chrmove m = {};
	s_initRooms(m.rooms);
	netbufReadCoord(src, &m.pos);
	m.angle = netbufReadF32(src);
	netbufReadRooms(src, m.rooms, NET_ROOMS_MAX);
	m.myaction = netbufReadS8(src);
	m.actiontype = netbufReadU8(src);
	s_readUp(src, m.up);
	if (src->error || !g_NetLocalClient || g_NetLocalClient->state <= CLSTATE_LOBBY) {
		return src->error;
	}
	if (p && p->type == PROPTYPE_CHR && p->chr) {
		chrdata *chr = p->chr;
		if (chr->aibot) {
			m.speeds[0] = chr->aibot->speedmultforwards;
			m.speeds[1] = chr->aibot->speedmultsideways;
			m.speeds[2] = chr->aibot->speedtheta;
		}
		s_applyChrMove(chr, m, true, true, false);
	}
	return 0;
}

static void s_writeNpcStateBody(netbuf *dst, chrdata *chr)
{
	netbufWriteF32(dst, chr->damage);
	netbufWriteF32(dst, chr->maxdamage);
	netbufWriteU8(dst, chr->alertness);
	netbufWriteS8(dst, (s8)chr->team);
	netbufWriteU32(dst, chr->chrflags);
	netbufWriteU32(dst, chr->hidden);
	netbufWriteU8(dst, chr->fadealpha);
}

struct npcstate {
	f32 damage, maxdamage;
	u8 alertness;
	s8 team;
	u32 chrflags, hidden;
	u8 fadealpha;
};

static void s_readNpcStateBody(netbuf *src, npcstate &s)
{
	s.damage = netbufReadF32(src);
	s.maxdamage = netbufReadF32(src);
	s.alertness = netbufReadU8(src);
	s.team = netbufReadS8(src);
	s.chrflags = netbufReadU32(src);
	s.hidden = netbufReadU32(src);
	s.fadealpha = netbufReadU8(src);
}

static void s_applyNpcState(chrdata *chr, const npcstate &s)
{
	chr->damage = s.damage;
	chr->maxdamage = s.maxdamage;
	chr->alertness = s.alertness;
	chr->team = (u8)s.team;
	chr->chrflags = s.chrflags;
	chr->hidden = s.hidden;
	chr->fadealpha = s.fadealpha;
}

u32 netmsgSvcNpcStateWrite(netbuf *dst, chrdata *chr)
{
	if (!netIsNpc(chr)) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_NPC_STATE);
	netbufWritePropPtr(dst, chr->prop);
	netbufWriteU8(dst, s_chrFlags(chr) & 0x07);
	s_writeNpcStateBody(dst, chr);
	return dst->error;
}

u32 netmsgSvcNpcStateRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *p = netbufReadPropPtr(src);
	(void)netbufReadU8(src); /* informational flags */
	npcstate s = {};
	s_readNpcStateBody(src, s);
	if (src->error || !g_NetLocalClient || g_NetLocalClient->state <= CLSTATE_LOBBY) {
		return src->error;
	}
	if (p && p->type == PROPTYPE_CHR && p->chr) {
		s_applyNpcState(p->chr, s);
	}
	return 0;
}

u32 netmsgSvcNpcSyncWrite(netbuf *dst)
{
	netmsgWriteId(dst, SVC_NPC_SYNC);
	netbufWriteU32(dst, g_NetTick);
	netbufWriteU16(dst, (u16)netNpcCount());
	netbufWriteU32(dst, netNpcSyncChecksum());
	return dst->error;
}

u32 netmsgSvcNpcSyncRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u32 tick = netbufReadU32(src);
	const u16 count = netbufReadU16(src);
	const u32 crc = netbufReadU32(src);
	if (src->error || !s_inGame(g_NetLocalClient)) {
		return src->error;
	}
	bool bad;
	const u32 local_n = netNpcCount();
	if (count != local_n) {
		sysLogPrintf(LOG_NOTE, "NET: SVC_NPC_SYNC desync detected at tick %u: server has %u npcs, we have %u", tick,
			(u32)count, local_n);
		bad = true;
	} else {
		const u32 local = netNpcSyncChecksum();
		bad = local != crc;
		if (bad) {
			sysLogPrintf(LOG_NOTE, "NET: SVC_NPC_SYNC checksum mismatch at tick %u: server=0x%08x local=0x%08x",
				tick, crc, local);
		}
	}
	if (s_desync(s_NpcDesyncCount, s_NpcResyncLastReq, bad)) {
		sysLogPrintf(LOG_NOTE, "NET: requesting npc resync after %u consecutive desyncs", s_NpcDesyncCount);
		g_NetPendingResyncReqFlags |= 0x08;
		s_NpcResyncLastReq = g_NetTick;
		s_NpcDesyncCount = 0;
	}
	return 0;
}

u32 netmsgSvcNpcResyncWrite(netbuf *dst)
{
	const u32 n = netNpcCount();
	sysLogPrintf(LOG_NOTE, "NET: SVC_NPC_RESYNC write %u npcs", n);
	netmsgWriteId(dst, SVC_NPC_RESYNC);
	netbufWriteU32(dst, g_NetTick);
	netbufWriteU16(dst, (u16)n);
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!netIsNpc(chr)) {
			continue;
		}
		netbufWritePropPtr(dst, chr->prop);
		s_writeChrMoveBody(dst, chr, false);
		netbufWriteS8(dst, (s8)chr->myaction);
		netbufWriteU8(dst, (u8)chr->actiontype);
		netbufWriteU8(dst, s_chrFlags(chr) & 0x07);
		s_writeNpcStateBody(dst, chr);
		netbufWritePropPtr(dst, s_targetProp(chr));
	}
	return dst->error;
}

u32 netmsgSvcNpcResyncRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u32 tick = netbufReadU32(src);
	const u16 count = netbufReadU16(src);
	if (src->error) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_NPC_RESYNC read %u npcs at tick %u, desync resolved", (u32)count, tick);
	const u32 start = src->rp;
	for (s32 pass = 0; pass < 2; pass++) {
	src->rp = start;
	for (u32 i = 0; i < count; i++) {
		prop *p = s_readPropQuiet(src, pass == 0);
		chrmove m = {};
		s_initRooms(m.rooms);
		netbufReadCoord(src, &m.pos);
		m.angle = netbufReadF32(src);
		netbufReadRooms(src, m.rooms, NET_ROOMS_MAX);
		m.myaction = netbufReadS8(src);
		m.actiontype = netbufReadU8(src);
		(void)netbufReadU8(src);
		npcstate s = {};
		s_readNpcStateBody(src, s);
		const u32 targetid = netbufReadU32(src);
		if (src->error) {
			return src->error;
		}
		if (pass == 0 || !s_inGame(g_NetLocalClient) || !p || p->type != PROPTYPE_CHR || !p->chr) {
			continue;
		}
		chrdata *chr = p->chr;
		for (s32 k = 0; k < 3; k++) {
			m.up[k] = chr->surface_up[k];
		}
		if (chr->aibot) {
			m.speeds[0] = chr->aibot->speedmultforwards;
			m.speeds[1] = chr->aibot->speedmultsideways;
			m.speeds[2] = chr->aibot->speedtheta;
		}
		s_applyChrMove(chr, m, true, true, false);
		s_applyNpcState(chr, s);
		chr->target = -1;
		if (targetid) {
			const s16 idx = s_propIndex(netSyncIdFind(targetid));
			if (idx < 0) {
				sysLogPrintf(LOG_WARNING, "NET: NPC resync received invalid target prop pointer");
			}
			chr->target = idx;
		}
	}
	}
	s_NpcDesyncCount = 0;
	return 0;
}

// [SECTION] props and scores

/* One resync entry of a synced object. */
static void s_writePropResyncEntry(netbuf *dst, prop *p)
{
	defaultobj *obj = p->obj;
	netbufWritePropPtr(dst, p);
	netbufWriteU8(dst, obj->type);
	netbufWriteCoord(dst, &p->pos);
	netbufWriteRooms(dst, p->rooms, NET_ROOMS_MAX);
	netbufWriteS16(dst, obj->damage);
	netbufWriteU32(dst, obj->hidden);
	if (obj->type == OBJTYPE_DOOR) {
		doorobj *door = (doorobj *)obj;
		netbufWriteF32(dst, door->frac);
		netbufWriteF32(dst, door->fracspeed);
		netbufWriteS8(dst, door->mode);
	} else if (obj->type == OBJTYPE_AUTOGUN) {
		autogunobj *gun = (autogunobj *)obj;
		netbufWriteF32(dst, gun->yrot);
		netbufWriteF32(dst, gun->xrot);
		netbufWriteS8(dst, gun->firing);
		netbufWriteU8(dst, gun->ammoquantity);
		netbufWritePropPtr(dst, gun->target);
	} else if (obj->type == OBJTYPE_LIFT) {
		liftobj *lift = (liftobj *)obj;
		netbufWriteF32(dst, lift->dist);
		netbufWriteF32(dst, lift->speed);
		netbufWriteS8(dst, lift->levelcur);
		netbufWriteS8(dst, lift->levelaim);
	}
}

u32 netmsgSvcPropResyncWrite(netbuf *dst)
{
	netmsgWriteId(dst, SVC_PROP_RESYNC);
	netbufWriteU32(dst, g_NetTick);
	/* The count goes in once the entries are written: one walk of the list. */
	const u32 at = dst->wp;
	netbufWriteU16(dst, 0);
	u32 written = 0;
	for (prop *p = g_Vars.activeprops; p && written < 0xFFFF; p = p->next) {
		if (!netPropIsSynced(p)) {
			continue;
		}
		written++;
		s_writePropResyncEntry(dst, p);
	}
	if (!dst->error) {
		dst->data[at] = (u8)written;
		dst->data[at + 1] = (u8)(written >> 8);
	}
	return dst->error;
}

u32 netmsgSvcPropResyncRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u32 tick = netbufReadU32(src);
	const u16 count = netbufReadU16(src);
	if (src->error) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE, "NET: received prop resync at tick %u for %u props", tick, (u32)count);
	const u32 start = src->rp;
	for (s32 pass = 0; pass < 2; pass++) {
	src->rp = start;
	for (u32 i = 0; i < count; i++) {
		prop *p = s_readPropQuiet(src, pass == 0);
		const u8 type = netbufReadU8(src);
		coord pos;
		netbufReadCoord(src, &pos);
		s16 rooms[NET_ROOMS_MAX];
		s_initRooms(rooms);
		netbufReadRooms(src, rooms, NET_ROOMS_MAX);
		const s16 damage = netbufReadS16(src);
		const u32 hidden = netbufReadU32(src);
		f32 f[2] = {};
		s8 b[2] = {};
		u8 ammo = 0;
		prop *target = nullptr;
		if (type == OBJTYPE_DOOR) {
			f[0] = netbufReadF32(src);
			f[1] = netbufReadF32(src);
			b[0] = netbufReadS8(src);
		} else if (type == OBJTYPE_AUTOGUN) {
			f[0] = netbufReadF32(src);
			f[1] = netbufReadF32(src);
			b[0] = netbufReadS8(src);
			ammo = netbufReadU8(src);
			target = s_readPropQuiet(src, pass == 0);
		} else if (type == OBJTYPE_LIFT) {
			f[0] = netbufReadF32(src);
			f[1] = netbufReadF32(src);
			b[0] = netbufReadS8(src);
			b[1] = netbufReadS8(src);
		}
		if (src->error) {
			return src->error;
		}
		/* Only a real object: a character's record is no object. */
		if (pass == 0 || !s_inGame(g_NetLocalClient) || !p || !p->obj
			|| (p->type != PROPTYPE_OBJ && p->type != PROPTYPE_DOOR)) {
			continue;
		}
		defaultobj *obj = p->obj;
		if (isfinite(pos.x) && isfinite(pos.y) && isfinite(pos.z)) {
			p->pos = pos;
		}
		if (netRoomsValid(rooms)) {
			memcpy(p->rooms, rooms, sizeof(rooms));
		}
		obj->damage = damage;
		obj->hidden = hidden;
		if (obj->type != type) {
			continue;
		}
		if (type == OBJTYPE_DOOR) {
			doorobj *door = (doorobj *)obj;
			door->frac = f[0];
			door->fracspeed = f[1];
			door->mode = b[0];
		} else if (type == OBJTYPE_AUTOGUN) {
			autogunobj *gun = (autogunobj *)obj;
			gun->yrot = f[0];
			gun->xrot = f[1];
			gun->firing = b[0];
			gun->ammoquantity = ammo;
			gun->target = target;
		} else if (type == OBJTYPE_LIFT) {
			liftobj *lift = (liftobj *)obj;
			lift->dist = f[0];
			lift->speed = f[1];
			lift->levelcur = b[0];
			lift->levelaim = b[1];
		}
	}
	}
	return 0;
}

u32 netmsgSvcPlayerScoresWrite(netbuf *dst)
{
	s32 n = g_MpNumChrs;
	n = n < 0 ? 0 : n > MP_MAX_PARTICIPANTS ? MP_MAX_PARTICIPANTS : n;
	netmsgWriteId(dst, SVC_PLAYER_SCORES);
	netbufWriteU8(dst, (u8)n);
	for (s32 i = 0; i < n; i++) {
		const mpchrconfig *c = g_MpAllChrConfigPtrs[i];
		netbufWriteU8(dst, (u8)i);
		netbufWriteU8(dst, c ? c->team : 0);
		netbufWriteS16(dst, c ? c->numdeaths : 0);
		netbufWriteS16(dst, c ? c->numpoints : 0);
		for (s32 k = 0; k < MP_MAX_PARTICIPANTS; k++) {
			netbufWriteS16(dst, c ? c->killcounts[k] : 0);
		}
	}
	return dst->error;
}

u32 netmsgSvcPlayerScoresRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 count = netbufReadU8(src);
	if (src->error || count > MP_MAX_PARTICIPANTS) {
		return 1;
	}
	struct entry {
		u8 index, team;
		s16 deaths, points, kills[MP_MAX_PARTICIPANTS];
	} e[MP_MAX_PARTICIPANTS];
	for (u32 i = 0; i < count; i++) {
		e[i].index = netbufReadU8(src);
		e[i].team = netbufReadU8(src);
		e[i].deaths = netbufReadS16(src);
		e[i].points = netbufReadS16(src);
		for (s16 &k : e[i].kills) {
			k = netbufReadS16(src);
		}
		if (src->error || e[i].index >= MP_MAX_PARTICIPANTS) {
			return 1;
		}
	}
	for (u32 i = 0; i < count; i++) {
		mpchrconfig *c = g_MpAllChrConfigPtrs[netLocalPlayerSlot(e[i].index)];
		if (!c) {
			continue;
		}
		c->team = e[i].team;
		c->numdeaths = e[i].deaths;
		c->numpoints = e[i].points;
		for (s32 k = 0; k < MP_MAX_PARTICIPANTS; k++) {
			c->killcounts[netLocalPlayerSlot(k)] = e[i].kills[k];
		}
	}
	return 0;
}

u32 netmsgSvcObjStatusWrite(netbuf *dst, s32 index)
{
	if (index < 0 || index >= 10) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_OBJ_STATUS);
	netbufWriteU8(dst, (u8)index);
	netbufWriteU8(dst, (u8)g_ObjectiveStatuses[index]);
	return dst->error;
}

u32 netmsgSvcObjStatusRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 index = netbufReadU8(src);
	const u8 status = netbufReadU8(src);
	if (src->error || index >= 10) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_OBJ_STATUS read objective %u status=%u", (u32)index, (u32)status);
	if (g_ObjectiveStatuses[index] == status) {
		return 0;
	}
	g_ObjectiveStatuses[index] = status;
	const s32 diff = lvGetDifficulty();
	if (!g_Objectives[index] || !(objectiveGetDifficultyBits(index) & (1 << diff))) {
		return 0;
	}
	s32 number = 1;
	for (s32 i = 0; i < index; i++) {
		number += g_Objectives[i] && (objectiveGetDifficultyBits(i) & (1 << diff)) ? 1 : 0;
	}
	char text[50];
	snprintf(text, sizeof(text), "%s %d: ", langGet(22572), number);
	const s32 tail = status == 1 ? 22573 : status == 0 ? 22574 : 22575;
	const size_t used = strlen(text);
	snprintf(text + used, sizeof(text) - used, "%s", langGet(tail));
	hudmsgCreateWithFlags(text, status == 2 ? 2 : 1, 8);
	return 0;
}

// [SECTION] simulant authority

u32 netmsgClcBotMoveWrite(netbuf *dst)
{
	const s32 n = netBotCount();
	u32 count = 0;
	for (s32 i = 0; i < n; i++) {
		count += s_isSimulant(g_MpBotChrPtrs[i]);
	}
	if (!count) {
		return dst->error;
	}
	netbufWriteU8(dst, CLC_BOT_MOVE);
	netbufWriteU8(dst, (u8)count);
	for (s32 i = 0; i < n; i++) {
		chrdata *chr = g_MpBotChrPtrs[i];
		if (!s_isSimulant(chr)) {
			continue;
		}
		netbufWriteU8(dst, (u8)i);
		netbufWriteU32(dst, chr->prop->syncid);
		s_writeChrMoveBody(dst, chr, false);
		s_writeChrSpeedsAndAction(dst, chr);
		s_writeUp(dst, chr);
	}
	if (g_NetTick < 600 && g_NetTick % 60 == 0) {
		sysLogPrintf(LOG_NOTE, "MATCH-TRACE: CLC_BOT_MOVE write count=%d frame=%d", (s32)count, (s32)g_NetTick);
	}
	return dst->error;
}

u32 netmsgClcBotMoveRead(netbuf *src, netclient *cl)
{
	const u8 count = netbufReadU8(src);
	if (src->error) {
		return src->error;
	}
	if (count > BOT_MAX || count > (u32)netBotCount()) {
		sysLogPrintf(LOG_WARNING, "NET: malformed CLC_BOT_MOVE count %u (bots=%d max=%d)", (u32)count, g_BotCount,
			BOT_MAX);
		return 1;
	}
	const bool authorised = s_inGame(cl) && g_NetBotAuthorityClientId != NET_NULL_CLIENT
		&& cl->id == g_NetBotAuthorityClientId;
	if (g_NetTick < 600 && g_NetTick % 60 == 0) {
		sysLogPrintf(LOG_NOTE, "MATCH-TRACE: CLC_BOT_MOVE server recv count=%d tick=%d", (s32)count, (s32)g_NetTick);
	}
	for (u32 i = 0; i < count; i++) {
		const u8 slot = netbufReadU8(src);
		const u32 syncid = netbufReadU32(src);
		chrmove m = {};
		s_initRooms(m.rooms);
		netbufReadCoord(src, &m.pos);
		m.angle = netbufReadF32(src);
		netbufReadRooms(src, m.rooms, NET_ROOMS_MAX);
		for (f32 &s : m.speeds) {
			s = netbufReadF32(src);
		}
		m.myaction = netbufReadS8(src);
		m.actiontype = netbufReadU8(src);
		s_readUp(src, m.up);
		if (src->error) {
			break;
		}
		if (!authorised || slot >= netBotCount()) {
			continue;
		}
		chrdata *chr = g_MpBotChrPtrs[slot];
		/* The sync id must match the simulant's own: ids are the server's. */
		if (!s_isSimulant(chr) || chr->prop->syncid != syncid || !s_finite(m.pos.x) || !s_finite(m.pos.y)
			|| !s_finite(m.pos.z) || !s_finite(m.angle)) {
			continue;
		}
		/* Kept whether or not it applies: a refused one stands away from the server's simulant too. */
		s_ChrMoveReported[slot] = {chr, syncid, m.pos, 1};
		const f32 dx = m.pos.x - chr->prop->pos.x;
		const f32 dz = m.pos.z - chr->prop->pos.z;
		const f32 limit = 1.5f * NET_MOVE_TOP_GROUND_SPEED * NET_MOVE_MAX_STEP_TICKS + 10.0f;
		if (dx * dx + dz * dz > limit * limit) {
			continue;
		}
		if (!netRoomsValid(m.rooms) || m.actiontype > ACT_SKJUMP) {
			continue;
		}
		chr->prevpos = chr->prop->pos;
		chr->prop->pos = m.pos;
		chr->myaction = (u8)m.myaction;
		s_setActionType(chr, m.actiontype);
		chr->aibot->speedmultforwards = m.speeds[0];
		chr->aibot->speedmultsideways = m.speeds[1];
		chr->aibot->speedtheta = m.speeds[2];
		for (s32 k = 0; k < 3; k++) {
			chr->surface_up[k] = m.up[k];
		}
		s_copyRoomsToTerminator(chr->prop->rooms, m.rooms);
		chr->aibot->roty = m.angle;
		/* The authority drives its simulants: this server's tick goes on from its report. */
		s_chrRootToProp(chr);
	}
	return src->error;
}

// [SECTION] resync requests

u32 netmsgClcResyncReqWrite(netbuf *dst, u8 flags)
{
	netbufWriteU8(dst, CLC_RESYNC_REQ);
	netbufWriteU8(dst, flags);
	return dst->error;
}

u32 netmsgClcResyncReqRead(netbuf *src, netclient *cl)
{
	const u8 flags = netbufReadU8(src);
	if (src->error || !s_inGame(cl) || cl->id >= NET_MAX_CLIENTS) {
		return src->error;
	}
	/* One honoured request per client and bit every 300 ticks: a client
	 * asking every frame cannot make the server resend the world. */
	u8 granted = 0;
	for (u32 bit = 0; bit < 4; bit++) {
		const u8 mask = (u8)(1u << bit);
		if (!(flags & mask)) {
			continue;
		}
		const bool seen = s_ResyncReqSeen[cl->id] & mask;
		if (!seen || g_NetTick - s_ResyncReqAt[cl->id][bit] >= 300) {
			s_ResyncReqSeen[cl->id] |= mask;
			s_ResyncReqAt[cl->id][bit] = g_NetTick;
			granted |= mask;
		}
	}
	if (granted) {
		sysLogPrintf(LOG_NOTE, "NET: client %d requested resync (flags=0x%02x)", (s32)cl->id, granted);
		g_NetPendingResyncFlags |= granted;
	}
	return 0;
}

void netMoveSyncReset(void)
{
	s_ChrDesyncCount = s_ChrResyncLastReq = 0;
	s_NpcDesyncCount = s_NpcResyncLastReq = 0;
	memset(s_ResyncReqAt, 0, sizeof(s_ResyncReqAt));
	memset(s_ResyncReqSeen, 0, sizeof(s_ResyncReqSeen));
	memset(s_RejectLogged, 0, sizeof(s_RejectLogged));
	netChrMoveSentReset();
}

// [SECTION] trace

void netTraceTick(void)
{
	if (!g_SysLogVerbose || g_NetMode == NETMODE_NONE || g_NetTick % 30 != 0) {
		return;
	}
	for (s32 i = 0; i < 8; i++) {
		player *p = g_Vars.players[i];
		if (!p || !p->prop) {
			continue;
		}
		const chrdata *chr = p->prop->chr;
		const u32 num = s_serverNum((u32)i);
		/* A player's hits go to its own health, not its character's damage. */
		const f32 health = p->varekhealth;
		s32 kills = 0;
		const s32 slot = chr ? mpPlayerGetIndex((chrdata *)chr) : -1;
		const mpchrconfig *c = slot >= 0 && slot < MP_MAX_PARTICIPANTS ? g_MpAllChrConfigPtrs[slot] : nullptr;
		if (c) {
			for (s32 v = 0; v < MP_MAX_PARTICIPANTS; v++) {
				kills += v != slot ? c->killcounts[v] : 0;
			}
		}
		sysLogPrintf(LOG_VERBOSE, "NET.TRACE: tick=%u player=%u pos=%.2f,%.2f,%.2f health=%.3f kills=%d", g_NetTick,
			num, p->prop->pos.x, p->prop->pos.y, p->prop->pos.z, health, kills);
	}
}

} // extern "C"
