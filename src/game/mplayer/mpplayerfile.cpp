/*
 * The multiplayer player file: one player's name, look, career counters,
 * challenge completions and gun functions packed most significant bit first
 * into a save buffer (game/savebuffer.h), 743 bits, and its store as a pak
 * file of type 32 (PAKFILETYPE_MPP).
 *
 *   name 80 | time 28 | head 7 | body 7 | head guid 20 | display options 8 |
 *   15 counters (kills ... survivor medals) | control mode 2 | options 12 |
 *   challenges 240 (challenge-major, player counts 1..8) | gun functions 35
 *
 * Counters saturate at their field's top in memory before they are written.
 * The pak keeps a shorter body than the record (78 bytes), so the reader
 * takes the number of bits that hold data and leaves every field past them
 * as it was. A head index beyond the head list is a captured head: it is
 * kept only when the captured head at that place has the stored guid, else
 * it becomes 0.
 */
#include <string.h>

#include "bootsvc.h"
#include "game/camdraw.h"
#include "game/challenge.h"
#include "game/filemgr.h"
#include "game/mplayer.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "game/savebuffer.h"
#include "gamesettings.h"
#include "system.h"

#define MPPLAYER_CONTROLMODE_EXT 8
#define MPPLAYER_NUM_CHALLENGES 30

namespace {

struct counter {
	u32 mpplayerconfig::*field;
	s32 bits;
};

/* The career counters in record order with their field widths. */
const counter k_Counters[] = {
	{&mpplayerconfig::kills, 20},
	{&mpplayerconfig::deaths, 20},
	{&mpplayerconfig::gamesplayed, 19},
	{&mpplayerconfig::gameswon, 19},
	{&mpplayerconfig::gameslost, 19},
	{&mpplayerconfig::distance, 25},
	{&mpplayerconfig::accuracy, 10},
	{&mpplayerconfig::damagedealt, 26},
	{&mpplayerconfig::painreceived, 26},
	{&mpplayerconfig::headshots, 20},
	{&mpplayerconfig::ammoused, 30},
	{&mpplayerconfig::accuracymedals, 18},
	{&mpplayerconfig::headshotmedals, 18},
	{&mpplayerconfig::killmastermedals, 18},
	{&mpplayerconfig::survivormedals, 16},
};

const s32 k_GunfuncBits[] = {8, 8, 8, 8, 3};

u32 s_top(s32 bits)
{
	return (u32)((1ULL << bits) - 1);
}

struct reader {
	savebuffer *buffer;
	u32 limit;

	bool has(u32 numbits) const { return buffer->bitpos + numbits <= limit; }
	u64 read(s32 numbits, u64 fallback)
	{
		if (!has((u32)numbits)) {
			buffer->bitpos = limit;
			return fallback;
		}
		return savebufferReadBits(buffer, numbits);
	}
};

bool s_validPlayer(s32 playernum)
{
	return playernum >= 0 && playernum < MAX_MPPLAYERCONFIGS;
}

} // namespace

extern "C" {

void mpplayerfileSaveWad(s32 playernum, savebuffer *buffer)
{
	if (!s_validPlayer(playernum)) {
		return;
	}
	mpplayerconfig *p = &g_PlayerConfigsArray[playernum];
	savebufferWriteString(buffer, p->base.name);
	if (p->time > s_top(28)) {
		p->time = s_top(28);
	}
	savebufferOr(buffer, p->time, 28);
	savebufferOr(buffer, p->base.mpheadnum, 7);
	savebufferOr(buffer, p->base.mpbodynum, 7);
	fileguid guid = {};
	const s32 numheads = mpGetNumHeads();
	if (p->base.mpheadnum >= numheads) {
		vhGetGuid(p->base.mpheadnum - numheads, &guid);
	}
	savebufferWriteGuid(buffer, &guid);
	savebufferOr(buffer, p->base.displayoptions, 8);
	for (const counter &c : k_Counters) {
		u32 &v = p->*c.field;
		if (v > s_top(c.bits)) {
			v = s_top(c.bits);
		}
		savebufferOr(buffer, v, c.bits);
	}
	savebufferOr(buffer, p->controlmode == MPPLAYER_CONTROLMODE_EXT ? 0 : p->controlmode, 2);
	savebufferOr(buffer, p->options, 12);
	for (s32 c = 0; c < MPPLAYER_NUM_CHALLENGES; c++) {
		for (s32 n = 1; n <= MP_MAX_PLAYERS; n++) {
			savebufferOr(buffer, (u64)challengeIsCompletedByPlayerWithNumPlayers(playernum, c, n), 1);
		}
	}
	for (s32 i = 0; i < 5; i++) {
		savebufferOr(buffer, p->gunfuncs[i], k_GunfuncBits[i]);
	}
}

void mpplayerfileLoadWadLimited(s32 playernum, savebuffer *buffer, s32 full, u32 numbits)
{
	if (!s_validPlayer(playernum)) {
		return;
	}
	mpplayerconfig *p = &g_PlayerConfigsArray[playernum];
	reader r{buffer, numbits < SAVEBUFFER_BITS ? numbits : SAVEBUFFER_BITS};
	if (r.has(80)) {
		savebufferReadString(buffer, p->base.name, sizeof(p->base.name), 1);
	} else {
		r.read(80, 0);
	}
	p->time = (u32)r.read(28, p->time);
	if (r.has(34)) {
		s32 head = (s32)savebufferReadBits(buffer, 7);
		const s32 body = (s32)savebufferReadBits(buffer, 7);
		fileguid guid = {};
		savebufferReadGuid(buffer, &guid);
		if (full) {
			const s32 numheads = mpGetNumHeads();
			if (head >= numheads) {
				fileguid have = {};
				vhGetGuid(head - numheads, &have);
				const bool same = guid.fileid != 0 && have.fileid == guid.fileid
					&& have.deviceserial == guid.deviceserial;
				if (!same) {
					head = 0;
				}
			}
			if (head < numheads) {
				mpchrSetHeadByIndex(&p->base, head);
			} else {
				// A captured head has no catalog id.
				p->base.mpheadnum = (u8)head;
				p->base.head_id[0] = '\0';
			}
			mpchrSetBodyByIndex(&p->base, body < mpGetNumBodies() ? body : 0);
		}
	} else {
		r.read(34, 0);
	}
	p->base.displayoptions = (u32)r.read(8, p->base.displayoptions);
	for (const counter &c : k_Counters) {
		p->*c.field = (u32)r.read(c.bits, p->*c.field);
	}
	p->controlmode = (u8)r.read(2, p->controlmode == MPPLAYER_CONTROLMODE_EXT ? 0 : p->controlmode);
	if (playernum < 4 && playernum < MAX_EXT_PLAYERS && g_PlayerExtCfg[playernum].extcontrols) {
		p->controlmode = MPPLAYER_CONTROLMODE_EXT;
	}
	p->options = (u16)r.read(12, p->options);
	if (r.has(MPPLAYER_NUM_CHALLENGES * MP_MAX_PLAYERS)) {
		for (s32 c = 0; c < MPPLAYER_NUM_CHALLENGES; c++) {
			for (s32 n = 1; n <= MP_MAX_PLAYERS; n++) {
				challengeSetCompletedByPlayerWithNumPlayers(playernum, c, n, (s32)savebufferReadBits(buffer, 1));
			}
		}
		challengeDetermineUnlockedFeatures();
		mpCalculatePlayerTitle(p);
	} else {
		r.read(MPPLAYER_NUM_CHALLENGES * MP_MAX_PLAYERS, 0);
	}
	for (s32 i = 0; i < 5; i++) {
		p->gunfuncs[i] = (u8)r.read(k_GunfuncBits[i], p->gunfuncs[i]);
	}
}

void mpplayerfileLoadWad(s32 playernum, savebuffer *buffer, s32 full)
{
	mpplayerfileLoadWadLimited(playernum, buffer, full, SAVEBUFFER_BITS);
}

void mpplayerfileGetOverview(const u8 *bytes, u32 len, char *name, u32 namesize, u32 *time)
{
	savebuffer b;
	savebufferClear(&b);
	savebufferWriteData(&b, bytes, (s32)(len < MPPLAYERFILE_OVERVIEW_BYTES ? len : MPPLAYERFILE_OVERVIEW_BYTES));
	if (name && namesize) {
		name[0] = '\0'; // an empty field leaves the first byte as it was
	}
	savebufferReadString(&b, name, namesize, 1);
	*time = (u32)savebufferReadBits(&b, 28);
}

s32 mpplayerfileSave(s32 playernum, s32 device, s32 fileid, u16 deviceserial)
{
	if (device < 0 || device >= PAK_NUM_DEVICES || !s_validPlayer(playernum)) {
		g_FilemgrLastPakError = PAKERR_FATAL;
		return -1;
	}
	savebuffer buffer;
	savebufferClear(&buffer);
	mpplayerfileSaveWad(playernum, &buffer);
	s32 newfileid = 0;
	const s32 r = pakSaveAtGuid((s8)device, fileid, PAKFILETYPE_MPP, buffer.bytes, &newfileid, nullptr);
	if (r != PAKERR_OK) {
		g_FilemgrLastPakError = r;
		return -1;
	}
	g_PlayerConfigsArray[playernum].fileguid.fileid = newfileid;
	g_PlayerConfigsArray[playernum].fileguid.deviceserial = deviceserial;
	return 0;
}

s32 mpplayerfileLoad(s32 playernum, s32 device, s32 fileid, u16 deviceserial)
{
	if (device < 0 || device >= PAK_NUM_DEVICES || !s_validPlayer(playernum)) {
		g_FilemgrLastPakError = PAKERR_FATAL;
		return -1;
	}
	savebuffer buffer;
	savebufferClear(&buffer);
	const s32 bodylen = pakGetBodyLenByType((s8)device, PAKFILETYPE_MPP);
	const s32 r = pakReadBodyAtGuid((s8)device, fileid, buffer.bytes, 0, sizeof(buffer.bytes));
	if (r != PAKERR_OK) {
		g_FilemgrLastPakError = r;
		return -1;
	}
	mpplayerconfig *p = &g_PlayerConfigsArray[playernum];
	p->fileguid.fileid = fileid;
	p->fileguid.deviceserial = deviceserial;
	mpplayerfileLoadWadLimited(playernum, &buffer, 1, (u32)bodylen * 8);
	p->handicap = 128;
	return 0;
}

} // extern "C"
