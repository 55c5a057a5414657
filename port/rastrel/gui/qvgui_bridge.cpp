/*
 * The GUI bridge, player configurations: the common head (`mpchrconfig`)
 * of the sixteen multiplayer player configurations, read and written by
 * player number. An id is kept as text and its multiplayer number is taken
 * from the catalog at the moment it is set, so a configuration keeps its
 * choice even while the catalog does not hold the id.
 */
#include "qvgui_bridge.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "game/mplayer.h"

#define BRIDGE_NAME_MAX 14

static mpchrconfig *s_config(s32 player)
{
	return player >= 0 && player < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[player].base : nullptr;
}

/* The entry's multiplayer number when it is of that type and has one, else 0. */
static u8 s_mpNumber(const char *id, asset_type_e type)
{
	const asset_entry *e = id[0] ? assetCatalogResolve(id) : nullptr;
	return (u8)(e && e->type == type && e->mp_index >= 0 ? e->mp_index : 0);
}

void mpPlayerConfigSetName(s32 player, const char *name)
{
	if (mpchrconfig *c = s_config(player)) {
		snprintf(c->name, sizeof(c->name), "%.*s", BRIDGE_NAME_MAX, name ? name : "");
	}
}

const char *mpPlayerConfigGetName(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->name : "";
}

void mpPlayerConfigSetHeadBody(s32 player, const char *headId, const char *bodyId)
{
	mpchrconfig *c = s_config(player);
	if (!c) {
		return;
	}
	snprintf(c->head_id, sizeof(c->head_id), "%.63s", headId ? headId : "");
	snprintf(c->body_id, sizeof(c->body_id), "%.63s", bodyId ? bodyId : "");
	c->mpheadnum = s_mpNumber(c->head_id, ASSET_HEAD);
	c->mpbodynum = s_mpNumber(c->body_id, ASSET_BODY);
}

void mpPlayerConfigSetHeadId(s32 player, const char *id)
{
	mpchrSetHeadById(s_config(player), id);
}

void mpPlayerConfigSetBodyId(s32 player, const char *id)
{
	mpchrSetBodyById(s_config(player), id);
}

const char *mpPlayerConfigGetHeadId(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->head_id : "";
}

const char *mpPlayerConfigGetBodyId(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->body_id : "";
}

u8 mpPlayerConfigGetHead(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->mpheadnum : 0;
}

u8 mpPlayerConfigGetBody(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->mpbodynum : 0;
}
