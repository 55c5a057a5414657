// Random session catalogs, wire ids and message bytes fed to the by-session
// queries and catalogReadAssetRef. Peers choose all three, so every answer
// must be a filled record of an accepted type or a zeroed miss, and the
// stage record must never read outside the stage table.
//
// Input: a count byte of session rows, then 70 bytes per row (wire id, type,
// local entry choice, 64 raw id bytes that need not be terminated, one byte
// of stage row); the rest is a message of asset references.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <map>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "netbuf.h"

namespace {

std::map<u16, const asset_entry *> s_local;
std::map<u16, session_catalog_entry_t> s_rows;
stagetableentry s_stages[3] = { { .id = 1, .bgfileid = 10, .tilefileid = 11, .padsfileid = 12, .setupfileid = 13, .mpsetupfileid = 14 }, { .id = 2, .bgfileid = 20, .tilefileid = 21, .padsfileid = 22, .setupfileid = 23, .mpsetupfileid = 24 }, { .id = 3, .bgfileid = 30, .tilefileid = 31, .padsfileid = 32, .setupfileid = 33, .mpsetupfileid = 34 } };

const char *const kIds[] = { "mod:body", "mod:head", "mod:map", "mod:arena", "mod:prop", "mod:weapon", "base:model" };

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

bool zeroed(const void *p, size_t n)
{
	const u8 *b = (const u8 *)p;
	for (size_t i = 0; i < n; i++) {
		if (b[i]) {
			return false;
		}
	}
	return true;
}

void setUp()
{
	assetCatalogInit();
	assetCatalogRegisterBody("mod:body", 30, 0, 31, 0);
	assetCatalogRegisterHead("mod:head", 31, 0);
	assetCatalogRegisterMap("mod:map", 0x20, "");
	assetCatalogRegisterArena("mod:arena", 0x21, 0, 0);
	assetCatalogRegisterProp("mod:prop", 3, "p", "", 0, 1.0f);
	assetCatalogRegisterWeapon("mod:weapon", 50, "w", "", 0);
	assetCatalogRegister("base:model", ASSET_MODEL);
	g_Stages = s_stages;
	g_NumStages = 3;
}

template <typename R>
void query(s32 (*fn)(u16, R *), u16 id, asset_type_e a, asset_type_e b)
{
	R r;
	memset(&r, 0xA5, sizeof(r));
	if (fn(id, &r)) {
		check(r.entry && (r.entry->type == a || r.entry->type == b) && r.session_id == id);
	} else {
		check(zeroed(&r, sizeof(r)));
	}
}

void queryAll(u16 id)
{
	query(catalogResolveBodyBySession, id, ASSET_BODY, ASSET_BODY);
	query(catalogResolveHeadBySession, id, ASSET_HEAD, ASSET_HEAD);
	query(catalogResolvePropBySession, id, ASSET_PROP, ASSET_PROP);
	query(catalogResolveWeaponBySession, id, ASSET_WEAPON, ASSET_WEAPON);
	catalog_stage_result_t s;
	if (catalogResolveStageBySession(id, &s)) {
		check(s.entry->type == ASSET_MAP || s.entry->type == ASSET_ARENA);
		check(s.bgfileid == -1 || (s.bgfileid >= 10 && s.bgfileid <= 30));
	}
}

} // namespace

const asset_entry *sessionCatalogLocalResolve(u16 wireId)
{
	auto it = s_local.find(wireId);
	return wireId >= 1 && wireId <= 4096 && it != s_local.end() ? it->second : nullptr;
}

const session_catalog_entry_t *sessionCatalogLookupEntry(u16 wireId)
{
	auto it = s_rows.find(wireId);
	return it == s_rows.end() ? nullptr : &it->second;
}

u16 sessionCatalogLookupWireId(const char *catalogId)
{
	for (const auto &r : s_rows) {
		if (catalogId && strncmp(r.second.catalog_id, catalogId, 64) == 0) {
			return r.first;
		}
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool ready = false;
	if (!ready) {
		setUp();
		ready = true;
	}
	s_local.clear();
	s_rows.clear();
	size_t at = 0;
	const size_t rows = size ? data[at++] % 16 : 0;
	for (size_t i = 0; i < rows && at + 70 <= size; i++, at += 70) {
		session_catalog_entry_t row;
		row.wire_id = (u16)(data[at] | data[at + 1] << 8);
		row.asset_type = data[at + 2];
		memcpy(row.catalog_id, data + at + 4, 64); // may lack a terminator: a peer's bytes
		row.net_hash = 0;
		s_rows[row.wire_id] = row;
		const u8 pick = data[at + 3];
		if (pick < 7) {
			s_local[row.wire_id] = assetCatalogResolve(kIds[pick]);
		}
		asset_entry *e = assetCatalogGetMutable(kIds[data[at + 68] % 7]);
		e->runtime_index = (s8)data[at + 69]; // rows inside and outside the stage table, negative too
	}
	for (const auto &r : s_rows) {
		queryAll(r.first);
	}
	netbuf buf;
	netbufStartReadData(&buf, (u8 *)data + at, (u32)(size - at));
	for (s32 n = 0; n < 64; n++) {
		const u16 id = catalogReadAssetRef(&buf);
		if (buf.error) {
			break;
		}
		queryAll(id);
	}
	return 0;
}
