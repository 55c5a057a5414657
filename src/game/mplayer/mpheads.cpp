/*
 * Heads and bodies of the match setup: thin accessors over the merged
 * (base game plus mods) head and body lists, their catalog ids, and a free
 * head and body for a new participant.
 *
 * List indexes come from menus, files and peers: out-of-range ones read as
 * body 0 (names, features), body number 86, or head 0.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "lib/rng.h"
#include "modmgr.h"

#define BODY_OUT_OF_RANGE 86
#define HEAD_RANDOM 1000

static const s16 kKelnHeads[] = {43, 49, 50, 51, 52};

// [SECTION] heads

s32 mpGetNumHeads(void)
{
	return modmgrGetTotalHeads();
}

s32 mpGetNumHeads2(void)
{
	return modmgrGetTotalHeads();
}

static const mphead *s_head(s32 headnum)
{
	return headnum >= 0 && headnum < modmgrGetTotalHeads() ? modmgrGetHead(headnum) : nullptr;
}

s32 mpGetHeadId(s32 headnum)
{
	const mphead *h = s_head(headnum);
	return h ? h->headnum : 0;
}

/* The random and custom heads of the match: no table of their own, they are entries of the match's head list.
 * An entry beyond it (or one the catalog cannot load) gives none and head -1. */
struct modeldef *func0f18e57c(s32 index, s32 *headnum)
{
	const mphead *h = s_head(index);
	struct modeldef *def = h ? catalogGetHeadModeldef(h->headnum) : nullptr;
	if (headnum) {
		*headnum = def ? h->headnum : -1;
	}
	return def;
}

s32 mpGetHeadRequiredFeature(s32 headnum)
{
	const mphead *h = s_head(headnum);
	return h ? h->requirefeature : 0;
}

s32 mpGetNumKelnHeads(void)
{
	return (s32)(sizeof(kKelnHeads) / sizeof(kKelnHeads[0]));
}

s32 mpGetKelnHeadId(s32 index)
{
	return kKelnHeads[index >= 0 && index < mpGetNumKelnHeads() ? index : 0];
}

// [SECTION] bodies

s32 mpGetNumBodies(void)
{
	return modmgrGetTotalBodies();
}

static const mpbody *s_body(s32 mpbodynum)
{
	return mpbodynum >= 0 && mpbodynum < modmgrGetTotalBodies() ? modmgrGetBody(mpbodynum) : nullptr;
}

s32 mpGetBodyId(s32 mpbodynum)
{
	const mpbody *b = s_body(mpbodynum);
	return b ? b->bodynum : BODY_OUT_OF_RANGE;
}

s32 mpGetBodyRequiredFeature(s32 mpbodynum)
{
	const mpbody *b = s_body(mpbodynum);
	b = b ? b : s_body(0);
	return b ? b->requirefeature : 0;
}

s32 mpGetMpbodynumByBodynum(s32 bodynum)
{
	for (s32 i = 0; i < modmgrGetTotalBodies(); i++) {
		const mpbody *b = modmgrGetBody(i);
		if (b && b->bodynum == bodynum) {
			return i;
		}
	}
	return 0;
}

/* The catalog entry of a body list index, or null. */
static const asset_entry *s_bodyEntry(s32 mpbodynum)
{
	const char *id = catalogMpBodyId(mpbodynum);
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	return e && e->type == ASSET_BODY ? e : nullptr;
}

const char *mpGetBodyName(s32 mpbodynum)
{
	if (!s_body(mpbodynum)) {
		mpbodynum = 0;
	}
	const asset_entry *e = s_bodyEntry(mpbodynum);
	if (e && e->ext.body.display_name[0]) {
		return e->ext.body.display_name;
	}
	const mpbody *b = s_body(mpbodynum);
	const char *t = b ? langGet(b->name) : nullptr;
	return t ? t : "";
}

s32 mpDefaultHeadForBody(s32 mpbodynum)
{
	const asset_entry *e = s_bodyEntry(mpbodynum);
	if (e && e->ext.body.headnum >= 0) {
		return e->ext.body.headnum;
	}
	const mpbody *b = s_body(mpbodynum);
	if (!b) {
		return 0;
	}
	if (b->headnum == HEAD_RANDOM) {
		// A random head of the body's sex, from the catalog.
		const char *bodyid = catalogMpBodyId(mpbodynum);
		const char *headid = bodyid ? catalogPickRandomHeadIdForBody(bodyid) : nullptr;
		const asset_entry *h = headid ? assetCatalogResolve(headid) : nullptr;
		return h && h->type == ASSET_HEAD && h->mp_index > 0 ? h->mp_index : 0;
	}
	for (s32 i = 0; i < modmgrGetTotalHeads(); i++) {
		const mphead *h = modmgrGetHead(i);
		if (h && h->headnum == b->headnum) {
			return i;
		}
	}
	return 0;
}

// [SECTION] configuration ids

/* Copies id and takes its list index when the catalog holds it with that type; else index 0. */
static void s_setById(char *dst, size_t size, u8 *index, const char *id, asset_type_e type)
{
	snprintf(dst, size, "%s", id ? id : "");
	const asset_entry *e = dst[0] ? assetCatalogResolve(dst) : nullptr;
	*index = (u8)(e && e->type == type && e->mp_index > 0 ? e->mp_index : 0);
}

void mpchrSetHeadById(mpchrconfig *cfg, const char *id)
{
	if (cfg) {
		s_setById(cfg->head_id, sizeof(cfg->head_id), &cfg->mpheadnum, id, ASSET_HEAD);
	}
}

void mpchrSetBodyById(mpchrconfig *cfg, const char *id)
{
	if (cfg) {
		s_setById(cfg->body_id, sizeof(cfg->body_id), &cfg->mpbodynum, id, ASSET_BODY);
	}
}

// [SECTION] a free head and body

/* An active participant wears the head or body id. */
static bool s_inUse(const char *headid, const char *bodyid)
{
	for (s32 i = mpParticipantFirst(); i >= 0; i = mpParticipantNext(i)) {
		const mpchrconfig *c = mpParticipantConfig(i);
		if (c && ((headid && !strcmp(c->head_id, headid)) || (bodyid && !strcmp(c->body_id, bodyid)))) {
			return true;
		}
	}
	return false;
}

void mpFindUnusedHeadAndBody(u8 *mpheadnum, u8 *mpbodynum)
{
	const s32 numheads = mpGetNumHeads();
	const s32 numbodies = mpGetNumBodies();
	s32 head = 0, body = 0;
	// At most 64 draws: with every head or body worn the last draw stands.
	for (s32 draw = 0; draw < 64 && numheads > 0 && numbodies > 0; draw++) {
		head = (s32)(rngRandom() % (u32)numheads);
		body = (s32)(rngRandom() % (u32)numbodies);
		if (!s_inUse(catalogMpHeadId(head), catalogMpBodyId(body))) {
			break;
		}
	}
	*mpheadnum = (u8)head;
	*mpbodynum = (u8)body;
}
