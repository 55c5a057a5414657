/*
 * Session catalog: a match's manifest entries numbered 1, 2, 3 ... for the
 * wire. The server builds it from the match manifest and broadcasts it
 * (SVC_SESSION_CATALOG); a client stores the same table and translates
 * every wire id once into its own catalog entry. Wire id 0 means none.
 * Both tables are fixed arrays for 4,096 entries; lookups by catalog id go
 * through an index beside the table (first entry of an id wins).
 *
 * Between matches the server keeps a lobby table of every body and head
 * (sorted by id), sent to each client after SVC_AUTH and to all after each
 * stage end, so the characters of lobby settings travel as wire ids too.
 * The message is written into a buffer of its own that holds the whole
 * 4,096-entry table, never into the frame's shared reliable buffer.
 */
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "manifest.h"
#include "net_internal.h"
#include "netidindex.h"
#include "netnoteblock.h"
#include "system.h"

namespace {

struct session_catalog_t {
	u16 num_entries;
	session_catalog_entry_t entries[SESSION_CATALOG_MAX];
};

struct local_translation_t {
	u16 session_id;
	const asset_entry *local_entry;
	s32 resolved;
};

session_catalog_t g_SessionCatalog;
local_translation_t s_LocalTranslation[SESSION_CATALOG_MAX + 1];
netidindex::Index s_IdIndex; /* positions in g_SessionCatalog.entries */

const char *s_idAt(u32 pos)
{
	return g_SessionCatalog.entries[pos].catalog_id;
}

void s_reset(void)
{
	memset(&g_SessionCatalog, 0, sizeof(g_SessionCatalog));
	memset(s_LocalTranslation, 0, sizeof(s_LocalTranslation));
	s_IdIndex.clear();
}

/* The first entry of an id wins. */
void s_index(void)
{
	s_IdIndex.clear();
	s_IdIndex.reserve(g_SessionCatalog.num_entries);
	for (u32 i = 0; i < g_SessionCatalog.num_entries; i++) {
		const char *id = g_SessionCatalog.entries[i].catalog_id;
		const size_t len = strnlen(id, 63);
		const u32 h = netidindex::hashId(id, len);
		if (s_IdIndex.find(id, len, h, s_idAt) < 0) {
			s_IdIndex.add(h, i);
		}
	}
}

void s_copyId(char *dst, const char *src)
{
	const size_t n = strnlen(src, 63);
	memcpy(dst, src, n);
	dst[n] = '\0';
}

u8 s_MsgData[NET_CATALOG_MSG_SIZE];
netbuf s_Msg;

/* SVC_SESSION_CATALOG in its own buffer; null (logged) when it does not fit. */
netbuf *s_writeMessage(void)
{
	s_Msg = {s_MsgData, sizeof(s_MsgData), 0, 0, 0};
	netmsgWriteId(&s_Msg, SVC_SESSION_CATALOG);
	netbufWriteU16(&s_Msg, g_SessionCatalog.num_entries);
	for (u32 i = 0; i < g_SessionCatalog.num_entries; i++) {
		const session_catalog_entry_t &e = g_SessionCatalog.entries[i];
		netbufWriteU16(&s_Msg, e.wire_id);
		netbufWriteU8(&s_Msg, e.asset_type);
		netbufWriteStr(&s_Msg, e.catalog_id);
	}
	if (s_Msg.error) {
		/* A part of the table would leave the client with a broken one. */
		sysLogPrintf(LOG_ERROR, "NET: SVC_SESSION_CATALOG does not fit its %u-byte buffer (%u entries) -- not sent",
			(u32)sizeof(s_MsgData), (u32)g_SessionCatalog.num_entries);
		return nullptr;
	}
	return &s_Msg;
}

void s_collectId(const asset_entry *e, void *userdata)
{
	if (e && e->id[0]) {
		((std::vector<std::string> *)userdata)->emplace_back(e->id);
	}
}

} // namespace

extern "C" {

void sessionCatalogBuild(const match_manifest_t *m)
{
	s_reset();
	if (!m || !m->entries) {
		return;
	}
	const u32 n = m->num_entries < SESSION_CATALOG_MAX ? m->num_entries : SESSION_CATALOG_MAX;
	for (u32 i = 0; i < n; i++) {
		session_catalog_entry_t &e = g_SessionCatalog.entries[i];
		e.wire_id = (u16)(i + 1);
		e.asset_type = m->entries[i].type;
		s_copyId(e.catalog_id, m->entries[i].id);
		const asset_entry *a = e.catalog_id[0] ? assetCatalogResolve(e.catalog_id) : nullptr;
		e.net_hash = a ? a->net_hash : 0;
	}
	g_SessionCatalog.num_entries = (u16)n;
	s_index();
}

void sessionCatalogBroadcast(void)
{
	if (g_SessionCatalog.num_entries == 0) {
		return;
	}
	netbuf *b = s_writeMessage();
	if (!b) {
		return;
	}
	netSend(nullptr, b, 1, NETCHAN_CONTROL);
	sysLogPrintf(LOG_NOTE, "NET: SVC_SESSION_CATALOG broadcast (%u entries)", (u32)g_SessionCatalog.num_entries);
}

void sessionCatalogSendTo(netclient *cl)
{
	if (!cl || g_SessionCatalog.num_entries == 0) {
		return;
	}
	netbuf *b = s_writeMessage();
	if (!b) {
		return;
	}
	netSend(cl, b, 1, NETCHAN_CONTROL);
	sysLogPrintf(LOG_NOTE, "NET: SVC_SESSION_CATALOG sent to client %u (%u entries)", cl->id,
		(u32)g_SessionCatalog.num_entries);
}

void sessionCatalogBuildLobby(void)
{
	std::vector<std::string> bodies, heads;
	assetCatalogIterateByType(ASSET_BODY, s_collectId, &bodies);
	assetCatalogIterateByType(ASSET_HEAD, s_collectId, &heads);
	/* The catalog's own order is a hash table's: sort so both ends agree run to run. */
	std::sort(bodies.begin(), bodies.end());
	std::sort(heads.begin(), heads.end());
	s_reset();
	u32 n = 0;
	const std::pair<const std::vector<std::string> *, u8> lists[] = {
		{&bodies, MANIFEST_TYPE_BODY}, {&heads, MANIFEST_TYPE_HEAD}};
	for (const auto &list : lists) {
		for (const std::string &id : *list.first) {
			if (n >= SESSION_CATALOG_MAX) {
				break;
			}
			session_catalog_entry_t &e = g_SessionCatalog.entries[n];
			e.wire_id = (u16)(n + 1);
			e.asset_type = list.second;
			s_copyId(e.catalog_id, id.c_str());
			const asset_entry *a = assetCatalogResolve(e.catalog_id);
			e.net_hash = a ? a->net_hash : 0;
			n++;
		}
	}
	g_SessionCatalog.num_entries = (u16)n;
	s_index();
	sysLogPrintf(LOG_NOTE, "NET: lobby session catalog built (%u bodies, %u heads, %u entries)", (u32)bodies.size(),
		(u32)heads.size(), n);
}

s32 sessionCatalogReceive(netbuf *src)
{
	s_reset();
	const u16 count = netbufReadU16(src);
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_SESSION_CATALOG: malformed header");
		return 1;
	}
	if (count > SESSION_CATALOG_MAX) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_SESSION_CATALOG: entry count %u exceeds max %u, clamping", count,
			SESSION_CATALOG_MAX);
	}
	u32 kept = 0;
	for (u32 i = 0; i < count; i++) {
		const u16 wire = netbufReadU16(src);
		const u8 type = netbufReadU8(src);
		const char *id = netbufReadStr(src);
		if (src->error || !id) {
			sysLogPrintf(LOG_WARNING, "NET: SVC_SESSION_CATALOG: parse error at entry %d", (s32)i);
			return 1;
		}
		char clean[64];
		netSanitizeText(clean, sizeof(clean), id);
		const asset_entry *a = clean[0] ? assetCatalogResolve(clean) : nullptr;
		if (i < SESSION_CATALOG_MAX) {
			session_catalog_entry_t &e = g_SessionCatalog.entries[i];
			e.wire_id = wire;
			e.asset_type = type;
			s_copyId(e.catalog_id, clean);
			e.net_hash = a ? a->net_hash : 0;
			kept = i + 1;
		}
		if (wire >= 1 && wire <= SESSION_CATALOG_MAX) {
			s_LocalTranslation[wire] = {wire, a, a != nullptr};
		}
		if (!a) {
			sysLogPrintf(LOG_WARNING, "[SESSION-CATALOG-ASSERT] entry '%s' not resolved in local catalog -- pipeline bug",
				clean);
		}
	}
	g_SessionCatalog.num_entries = (u16)kept;
	s_index();
	sysLogPrintf(LOG_NOTE, "NET: SVC_SESSION_CATALOG received (%u entries)", kept);
	return 0;
}

u32 netmsgSvcSessionCatalogRead(netbuf *src)
{
	if (sessionCatalogReceive(src)) {
		return 1;
	}
	/* Settings sent before the table named no body or head the server could
	 * read: send them again now that both sides number the same ids. */
	if (g_NetMode == NETMODE_CLIENT && g_NetLocalClient && g_NetLocalClient->state == CLSTATE_LOBBY) {
		sysLogPrintf(LOG_NOTE, "NET: session catalog received in the lobby, re-sending CLC_SETTINGS");
		netClientResendSettings();
	}
	return 0;
}

u16 sessionCatalogGetId(const char *asset_id)
{
	if (!asset_id || g_SessionCatalog.num_entries == 0) {
		return 0;
	}
	const size_t len = strnlen(asset_id, 64);
	const s32 pos = s_IdIndex.find(asset_id, len, netidindex::hashId(asset_id, len), s_idAt);
	return pos < 0 ? 0 : g_SessionCatalog.entries[pos].wire_id;
}

u16 sessionCatalogLookupWireId(const char *catalog_id)
{
	return sessionCatalogGetId(catalog_id);
}

u16 sessionCatalogGetIdByHash(u32 net_hash)
{
	for (u32 i = 0; i < g_SessionCatalog.num_entries; i++) {
		if (g_SessionCatalog.entries[i].net_hash == net_hash) {
			return g_SessionCatalog.entries[i].wire_id;
		}
	}
	return 0;
}

const session_catalog_entry_t *sessionCatalogLookupEntry(u16 wire_id)
{
	if (wire_id == 0) {
		return nullptr;
	}
	/* Built tables put wire id n at n-1; a received one is searched when it does not. */
	if (wire_id <= g_SessionCatalog.num_entries && g_SessionCatalog.entries[wire_id - 1].wire_id == wire_id) {
		return &g_SessionCatalog.entries[wire_id - 1];
	}
	for (u32 i = 0; i < g_SessionCatalog.num_entries; i++) {
		if (g_SessionCatalog.entries[i].wire_id == wire_id) {
			return &g_SessionCatalog.entries[i];
		}
	}
	return nullptr;
}

const asset_entry *sessionCatalogLocalResolve(u16 session_id)
{
	if (session_id < 1 || session_id > SESSION_CATALOG_MAX || !s_LocalTranslation[session_id].resolved) {
		return nullptr;
	}
	return s_LocalTranslation[session_id].local_entry;
}

s32 sessionCatalogLocalIsResolved(u16 session_id)
{
	return session_id >= 1 && session_id <= SESSION_CATALOG_MAX ? s_LocalTranslation[session_id].resolved : 0;
}

s32 sessionCatalogIsActive(void)
{
	return g_SessionCatalog.num_entries > 0;
}

s32 sessionCatalogNumEntries(void)
{
	return g_SessionCatalog.num_entries;
}

void sessionCatalogReset(void)
{
	s_reset();
}

void sessionCatalogTeardown(void)
{
	s_reset();
	sysLogPrintf(LOG_NOTE, "NET: session catalog torn down");
}

void sessionCatalogLogMapping(void)
{
	netlog::NoteBlock notes;
	notes.add("NET: session catalog (%u entries):", (u32)g_SessionCatalog.num_entries);
	for (u32 i = 0; i < g_SessionCatalog.num_entries; i++) {
		const session_catalog_entry_t &e = g_SessionCatalog.entries[i];
		notes.add("  [%d] wire=%u type=%u hash=0x%08x id=%s", (s32)i, e.wire_id, e.asset_type, e.net_hash,
			e.catalog_id);
	}
}

/* The settings messages' references: a wire id for a catalog id and back. */
u16 sessionCatalogRefFor(const char *id)
{
	return sessionCatalogGetId(id);
}

const char *sessionCatalogResolve(u16 ref)
{
	const session_catalog_entry_t *e = sessionCatalogLookupEntry(ref);
	return e && e->catalog_id[0] ? e->catalog_id : nullptr;
}

} // extern "C"
