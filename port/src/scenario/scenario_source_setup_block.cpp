/*
 * The stage setup block compiled from a scenario package: "setup.fields.json"
 * and "objects.json" into the setup table, the spawn, path and AI list
 * tables beside it, and one block in the stage pool with the header of
 * section offsets, the intro commands, the object commands, the path table
 * and the AI lists.
 */
#include "scenario_source_setup.h"

#include <stdio.h>

#include "asset_source_debug.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"

namespace {

// Compiles a scenario's member texts into one contiguous setup block in stage memory. The path
// functions load the texts, and s_scenarioSourceCompileSetupMembers parses them into temporary
// tables, applies object rows over field rows, sorts the records and has s_setupBuildStageBlock
// lay everything out. The block stores offsets from its own start rather than pointers. The
// temporary tables are freed on every way out after parsing begins. With record_state set, the
// compile also replaces the active graph's links and references, so a side compile must pass 0.
u64 s_align8(u64 v)
{
	return (v + 7) & ~(u64)7;
}

// Copies in the machine's own byte order and works at any address, so p need not be aligned.
void s_put32(u8 *p, u32 v)
{
	memcpy(p, &v, 4);
}

void s_put64(u8 *p, u64 v)
{
	memcpy(p, &v, 8);
}

/* One optional text of an object row; empty when missing. */
void s_opt(const char *row, const char *end, const char *key, char *out, size_t n)
{
	s_jsonReadOptionalStringValue(row, end, key, out, n);
}

// Runs after the field rows, so its writes replace bytes they set on the same record. Offsets
// depend on the type: characters have their own layout, other kinds use the object header. A value
// that has no place in the kind is passed over without an error.
s32 s_objectsRow(scenario_source_setup_table *table, const char *row, const char *end, s32 index)
{
	char id[64], kind[64];
	if (!s_jsonReadStringValue(row, end, "record_id", id, sizeof(id))
			|| !s_jsonReadStringValue(row, end, "kind", kind, sizeof(kind))) {
		s_setupTableSetError(table, "object row missing record_id/kind", "", "");
		return 0;
	}
	scenario_source_setup_record *rec = s_setupFindOrAddRecord(table, id, kind, s_setupRecordOrderFromId(id, index));
	if (!rec) {
		return 0;
	}
	char pad[32], model[64], weapon[64], second[64], body[64], head[64], ailist[32], flags[32], flags2[32], flags3[32];
	s_opt(row, end, "pad_ref", pad, sizeof(pad));
	s_opt(row, end, "model_catalog_id", model, sizeof(model));
	s_opt(row, end, "weapon_catalog_id", weapon, sizeof(weapon));
	s_opt(row, end, "secondary_weapon_catalog_id", second, sizeof(second));
	s_opt(row, end, "body_catalog_id", body, sizeof(body));
	s_opt(row, end, "head_catalog_id", head, sizeof(head));
	s_opt(row, end, "ailist_ref", ailist, sizeof(ailist));
	s_opt(row, end, "flags", flags, sizeof(flags));
	s_opt(row, end, "flags2", flags2, sizeof(flags2));
	s_opt(row, end, "flags3", flags3, sizeof(flags3));
	const u8 t = rec->type;
	const s32 base = s_setupObjTypeHasDefaultBase(t);
	const s32 chr = t == 9;
	// Types 8 and 58, weapon_pickup and mine, are the ones that take weapon ids here.
	const s32 weaponType = t == 8 || t == 58;
	s32 v;
	// The pad goes to offset 10 of a character command but to offset 6 of an object header.
	if (pad[0]) {
		if (chr) {
			s_setupWriteU16(rec, 10, (u32)s_parseIndexedRef(pad));
		} else if (base) {
			s_setupWriteS16(rec, 6, s_parseIndexedRef(pad));
		}
	}
	if (model[0] && base) {
		// An id that does not resolve fails the whole member, instead of leaving a zero that would
		// read as model number 0.
		if (!s_setupResolveModelnum(model, &v)) {
			s_setupTableSetError(table, "unknown model catalog id '%s' on '%s'", model, id);
			return 0;
		}
		s_setupWriteS16(rec, 4, v);
	}
	if (weapon[0] && weaponType) {
		if (!s_setupResolveWeaponnum(weapon, &v)) {
			s_setupTableSetError(table, "unknown weapon catalog id '%s' on '%s'", weapon, id);
			return 0;
		}
		// The weapon byte at 112 and the secondary one at 117 lie beyond the 112 bytes that a
		// plain prop command takes.
		s_setupWriteU8(rec, 112, (u32)v);
	}
	if (second[0] && weaponType) {
		if (!s_setupResolveWeaponnum(second, &v)) {
			s_setupTableSetError(table, "unknown secondary weapon catalog id '%s' on '%s'", second, id);
			return 0;
		}
		s_setupWriteS8(rec, 117, v);
	}
	if (body[0] && chr) {
		if (!s_setupResolveBodyNum(body, &v)) {
			s_setupTableSetError(table, "unknown body catalog id '%s' on '%s'", body, id);
			return 0;
		}
		s_setupWriteU8(rec, 12, (u32)v);
	}
	if (head[0] && chr) {
		if (!s_setupResolveHeadNum(head, &v)) {
			s_setupTableSetError(table, "unknown head catalog id '%s' on '%s'", head, id);
			return 0;
		}
		// Written as signed, so a head number of -1 would be stored as 0xff; the body number
		// beside it at offset 12 is unsigned.
		s_setupWriteS8(rec, 13, v);
	}
	// A character holds the list id in 16 bits. For the rest, s_setupWriteVehicleAilistRef picks
	// out the vehicle types and writes nothing for others, so its result is not needed.
	if (ailist[0]) {
		const s32 list = s_parseIndexedRef(ailist);
		if (chr) {
			s_setupWriteU16(rec, 14, (u32)list);
		} else {
			s_setupWriteVehicleAilistRef(rec, (u32)list);
		}
	}
	u32 f;
	// A flags text that does not parse changes nothing, so bytes set by the field rows remain.
	if (flags[0] && s_parseU32Value(flags, &f)) {
		if (chr) {
			s_setupWriteU32(rec, 24, f);
		} else if (base) {
			s_setupWriteU32(rec, 8, f);
		}
	}
	if (flags2[0] && s_parseU32Value(flags2, &f)) {
		if (chr) {
			s_setupWriteU32(rec, 28, f);
		} else if (base) {
			s_setupWriteU32(rec, 12, f);
		}
	}
	// Only the object header has a third flags word; a character command takes just two, at 24 and
	// 28.
	if (flags3[0] && base && s_parseU32Value(flags3, &f)) {
		s_setupWriteU32(rec, 16, f);
	}
	return 1;
}

void s_logInvalid(const char *member, const char *scenario_id, const char *error)
{
	// An empty error prints as "parse failed", for a loader that returned failure without a text.
	sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: invalid public %s for '%s': %s", member, scenario_id,
			error && error[0] ? error : "parse failed");
}

} // namespace

extern "C" {

s32 s_setupApplyObjectsJson(const char *text, scenario_source_setup_table *table)
{
	// A missing text counts as success, as the object rows are optional.
	if (!text || !table) {
		return 1;
	}
	const char *end;
	if (const s32 bad = s_sourceTableOpens(text, "qv2.scenario.objects.v1", &end)) {
		s_setupTableSetError(table, bad == 1 ? "missing qv2.scenario.objects.v1 schema" : "missing object rows", "", "");
		return 0;
	}
	s32 ok = 1, index = 0;
	scnsrc::s_walkRows(text, end,
			[&](const char *row, const char *rowEnd) -> s32 {
				if (!s_objectsRow(table, row, rowEnd, index++)) {
					ok = 0;
					return 0;
				}
				return 1;
			},
			[&](s32 unterminated) {
				s_setupTableSetError(table, unterminated ? "unterminated object row" : "invalid object row", "", "");
				ok = 0;
			});
	return ok && !table->error[0];
}

// Sizes every section first, then writes in the same order, so the two passes must agree. With 2
// spawns, no intro words, one 256-byte door, no paths and one 10-byte AI list: props 92, AI table
// 352, streams 384, total 394, allocated 400. A table with no records is valid and yields just the
// end command in its section.
void *s_setupBuildStageBlock(const scenario_source_setup_table *table, const scenario_source_spawn_table_t *spawns,
		const scenario_source_ai_table *ai, const scenario_source_path_table_t *paths, const char *scenario_id,
		u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	if (!table || table->count < 0) {
		return nullptr;
	}
	const s32 spawnCount = spawns ? spawns->count : 0;
	const s32 pathCount = paths ? paths->count : 0;
	const s32 listCount = ai ? ai->count : 0;
	// Every size in 64 bits: a block the stage pool cannot give is refused, never wrapped.
	const u64 intro = 64;
	const s32 introWords = spawns ? spawns->intro_count : 0;
	// The header's 64 bytes, 12 per spawn, 4 per intro word, and 4 for the intro's end command.
	const u64 props = intro + 12 * (u64)spawnCount + 4 * (u64)introWords + 4;
	u64 commands = 0;
	for (s32 i = 0; i < table->count; i++) {
		commands += table->records[i].len;
	}
	// The 4 covers the end command. Rounding up to 8 aligns the path records, which begin with a
	// 64-bit offset.
	const u64 pathTable = s_align8(props + commands + 4);
	u64 aiTable = pathTable;
	u64 padLists = pathTable;
	if (pathCount > 0) {
		// One record more than there are paths: it stays zero from the memset and closes the
		// table. The AI table gets the same extra record.
		padLists = pathTable + 16 * ((u64)pathCount + 1);
		u64 pads = 0;
		for (s32 i = 0; i < pathCount; i++) {
			// Each list takes one word per pad plus its end mark, so 3 pads need 16 bytes. A
			// negative count is taken as 0, as in the writing loop below.
			pads += 4 * ((u64)(paths->rows[i].pad_count > 0 ? paths->rows[i].pad_count : 0) + 1);
		}
		aiTable = s_align8(padLists + pads);
	}
	const u64 aiBytes = aiTable + 16 * ((u64)listCount + 1);
	const u64 total = aiBytes + (ai ? ai->byte_count : 0);
	// The pool hands out what it is asked for: the next allocation stays 16-byte aligned only with a rounded size.
	const u64 alloc = (total + 15) & ~(u64)15;
	// mempAlloc is given a 32-bit size, so anything larger skips the call and takes the failure
	// path.
	u8 *block = alloc <= 0xffffffffu ? (u8 *)mempAlloc((u32)alloc, MEMPOOL_STAGE) : nullptr;
	if (!block) {
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: setup allocation failed for '%s' bytes=%u",
				scenario_id && scenario_id[0] ? scenario_id : "?", (u32)(total > 0xffffffffu ? 0xffffffffu : total));
		return nullptr;
	}
	// The closing records, the gaps between sections and the unused header slots rely on this; the
	// code below does not write them.
	memset(block, 0, (size_t)alloc);
	s_put64(block + 24, intro);
	s_put64(block + 32, props);
	// 0 means there are no paths; it cannot be mistaken for a section, since offset 0 is the
	// header itself.
	s_put64(block + 40, pathCount > 0 ? pathTable : 0);
	s_put64(block + 48, aiTable);

	u8 *p = block + intro;
	for (s32 i = 0; i < spawnCount; i++, p += 12) {
		// A spawn is three words: command 0, the pad number and the team.
		s_put32(p, 0);
		s_put32(p + 4, (u32)spawns->rows[i].padnum);
		s_put32(p + 8, (u32)spawns->rows[i].team);
	}
	// The starting weapons and ammunition follow the spawn pads, before the end command.
	for (s32 i = 0; i < introWords; i++, p += 4) {
		s_put32(p, (u32)spawns->intro[i]);
	}
	s_put32(p, 12);
	p = block + props;
	for (s32 i = 0; i < table->count; i++) {
		const scenario_source_setup_record *r = &table->records[i];
		if (r->bytes) {
			memcpy(p, r->bytes, r->len);
		}
		// Steps by len even when bytes is null, so the following commands keep their positions;
		// the skipped space stays zero.
		p += r->len;
	}
	// The shift puts 52 into byte 3 on a little-endian machine, where s_setupInitRecordBytes puts
	// the type of the other commands.
	s_put32(p, (u32)SETUP_END_COMMAND_TYPE << 24);

	u64 at = padLists;
	for (s32 i = 0; i < pathCount; i++) {
		const scenario_source_path_row_t *row = &paths->rows[i];
		u8 *rec = block + pathTable + 16 * (u64)i;
		const s32 n = row->pad_count > 0 ? row->pad_count : 0;
		// A path record is the offset of its pad list, then the id and flags as single bytes and
		// the pad count in 16 bits; the last 4 bytes stay zero.
		s_put64(rec, at);
		rec[8] = (u8)row->id;
		rec[9] = (u8)row->flags;
		const u16 len = (u16)n;
		memcpy(rec + 10, &len, 2);
		for (s32 k = 0; k < n; k++, at += 4) {
			s_put32(block + at, (u32)row->pads[k]);
		}
		// Every list ends with -1, so even a path without pads has a list to point at.
		s_put32(block + at, 0xffffffffu);
		at += 4;
	}

	at = aiBytes;
	for (s32 i = 0; i < listCount; i++) {
		const scenario_source_ai_list *list = &ai->lists[i];
		u8 *rec = block + aiTable + 16 * (u64)i;
		s_put64(rec, at);
		s_put32(rec + 8, (u32)list->id);
		s_aiWriteListBytes(list, block + at);
		// Streams follow one another without padding. The space was reserved from ai->byte_count,
		// so that must equal the sum of the lists' own counts.
		at += list->byte_count;
	}
	if (out_size) {
		*out_size = (u32)total;
	}
	return block;
}

void s_activeGraphSetSourceSetupChrRefs(const scenario_source_setup_table *table)
{
	// Begins a new set before the null check, so a call without a table still starts the
	// references afresh.
	s_activeGraphBeginSourceSetupRefs();
	if (!table || !table->records) {
		return;
	}
	for (s32 i = 0; i < table->count; i++) {
		const scenario_source_setup_record *r = &table->records[i];
		// The number is 2 bytes at offset 8, hence the minimum of 10. Other records are passed on
		// as well, with -1 as their number.
		const s32 isChr = r->type == 9 && r->bytes && r->len >= 10;
		s16 chrnum = -1;
		if (isChr) {
			memcpy(&chrnum, r->bytes + 8, 2);
		}
		s_activeGraphAddSourceSetupRecord(r->order, isChr, chrnum);
	}
}

void *s_scenarioSourceCompileSetupMembers(const asset_entry *scenario, const catalog_stage_result_t *stage,
		const scenario_source_setup_members *m, u32 *out_size, s32 record_state)
{
	if (out_size) {
		*out_size = 0;
	}
	if (!scenario || !m || !m->text[SETUP_MEMBER_FIELDS]) {
		return nullptr;
	}
	const char *sid = scenario->id;
	// All four tables start zeroed, so fail can free every one of them however far the compile
	// got.
	scenario_source_setup_table setup = {};
	scenario_source_spawn_table_t spawns = {};
	scenario_source_path_table_t paths = {};
	scenario_source_ai_table ai = {};
	// Also serves as the normal cleanup. It logs before freeing because error usually points into
	// one of these tables, and s_setupFreeTable clears its text.
	auto fail = [&](const char *member, const char *error) -> void * {
		if (member) {
			s_logInvalid(member, sid, error);
		}
		s_setupFreeTable(&setup);
		s_spawnFreeTable(&spawns);
		s_freePathTable(&paths);
		s_aiFreeTable(&ai);
		return nullptr;
	};
	if (!s_setupParseFieldsJson(m->text[SETUP_MEMBER_FIELDS], &setup)) {
		return fail("setup.fields.json", setup.error);
	}
	if (m->text[SETUP_MEMBER_OBJECTS] && !s_setupApplyObjectsJson(m->text[SETUP_MEMBER_OBJECTS], &setup)) {
		return fail("objects.json", setup.error);
	}
	// Indexed by the SETUP_MEMBER values, so it must follow their order; the two empty names
	// belong to members handled above the loop.
	static const char *const names[] = {"", "", "spawns.json", "navigation/paths.json", "ai/ailists.json"};
	for (s32 i = SETUP_MEMBER_SPAWNS; i <= SETUP_MEMBER_AILISTS; i++) {
		// Unlike objects.json, these three are required: a missing text ends the compile, even
		// though an empty table would build.
		const char *text = m->text[i];
		if (!text) {
			sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: missing public %s for '%s'", names[i], sid);
			return fail(nullptr, nullptr);
		}
		const s32 ok = i == SETUP_MEMBER_SPAWNS ? s_loadSpawnSourceRows(text, &spawns)
				: i == SETUP_MEMBER_PATHS      ? s_loadPathSourceRows(text, &paths)
											   : s_loadAiListSourceJson(text, &ai);
		if (!ok) {
			return fail(names[i], i == SETUP_MEMBER_SPAWNS ? spawns.error : i == SETUP_MEMBER_PATHS ? paths.error : ai.error);
		}
	}
	// Waits until both fields and objects have added their records, and comes before the link
	// check and the layout, which need position and order to agree.
	if (!s_setupSortTable(&setup)) {
		return fail("setup.fields.json", setup.error);
	}
	const char *fieldsPath = m->path[SETUP_MEMBER_FIELDS] ? m->path[SETUP_MEMBER_FIELDS] : "";
	if (record_state && !s_setupCollectBehaviorLinkSource(scenario, fieldsPath, &setup)) {
		return fail(nullptr, nullptr);
	}
	u32 blockSize = 0;
	void *block = s_setupBuildStageBlock(&setup, &spawns, &ai, &paths, sid, &blockSize);
	if (block) {
		if (record_state) {
			s_activeGraphSetSourceSetupChrRefs(&setup);
		}
		auto path = [&](s32 i) { return m->path[i] ? m->path[i] : ""; };
		sysLogPrintf(LOG_NOTE,
				"SCENARIO.SOURCE: compiled setup.fields.json '%s', spawns.json '%s', navigation/paths.json '%s', and "
				"ai/ailists.json '%s' for stage '%s' as %d setup records, %d spawns, %d paths, %d AI lists (%d bytes) "
				"path_flags=circular:%d,flying:%d",
				fieldsPath, path(SETUP_MEMBER_SPAWNS), path(SETUP_MEMBER_PATHS), path(SETUP_MEMBER_AILISTS),
				s_stageIdText(stage), setup.count, spawns.count, paths.count, ai.count, (s32)blockSize,
				s_countPathRowsWithFlag(&paths, 1), s_countPathRowsWithFlag(&paths, 2));
		if (out_size) {
			*out_size = blockSize;
		}
	} else if (record_state) {
		// The links were already collected but no block came of it, so the references are started
		// afresh instead of keeping those of an earlier setup.
		s_activeGraphBeginSourceSetupRefs();
	}
	// Called only to free the tables; its null result is ignored. The block holds copies, so it
	// outlives them.
	fail(nullptr, nullptr);
	return block;
}

void *s_scenarioSourceCompileSetup(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size,
		s32 record_state)
{
	if (out_size) {
		*out_size = 0;
	}
	const asset_entry *scenario = s_findScenarioForStage(stage, prefer_mp);
	char paths[SETUP_MEMBER_COUNT][SCENARIO_SOURCE_PATH_MAX];
	if (!scenario || !s_scenarioSetupFieldsPath(scenario, paths[SETUP_MEMBER_FIELDS], SCENARIO_SOURCE_PATH_MAX)) {
		return nullptr;
	}
	scenario_source_setup_members m = {};
	u32 size = 0;
	char *texts[SETUP_MEMBER_COUNT] = {};
	texts[SETUP_MEMBER_FIELDS] = s_loadOptionalText(paths[SETUP_MEMBER_FIELDS], &size);
	// Nothing else has been loaded at this point, so returning here leaves no text to free.
	if (!texts[SETUP_MEMBER_FIELDS]) {
		// Logged also without strictness: the fatal fallback that follows needs its cause in the log.
		sysLogPrintf(LOG_ERROR, "SCENARIO.SOURCE: missing public setup.fields.json for '%s' at %s", scenario->id,
				paths[SETUP_MEMBER_FIELDS]);
		return nullptr;
	}
	// Follows the order of the SETUP_MEMBER values; a change in the enum must be matched here.
	s32 (*const path_of[SETUP_MEMBER_COUNT])(const asset_entry *, char *, size_t) = {
		s_scenarioSetupFieldsPath, s_scenarioObjectsPath, s_scenarioSpawnsPath, s_scenarioPathsPath, s_scenarioAiListsPath};
	for (s32 i = 0; i < SETUP_MEMBER_COUNT; i++) {
		if (i != SETUP_MEMBER_FIELDS) {
			// Leaves an empty path if the path function fails. The text then stays null, and the
			// member compile decides whether that is an error.
			paths[i][0] = '\0';
			if (path_of[i](scenario, paths[i], SCENARIO_SOURCE_PATH_MAX)) {
				texts[i] = s_loadOptionalText(paths[i], &size);
			}
		}
		m.text[i] = texts[i];
		m.path[i] = paths[i];
	}
	// The texts must live until this returns, as m only borrows them. Freeing them all afterwards
	// includes null entries, which free ignores.
	void *block = s_scenarioSourceCompileSetupMembers(scenario, stage, &m, out_size, record_state);
	for (char *t : texts) {
		free(t);
	}
	return block;
}

void *scenarioSourceLoadSetupForStage(const catalog_stage_result_t *stage, s32 prefer_mp, u32 *out_size)
{
	// The stage load asks with prefer_mp set whenever a match runs; a solo compile during a match is the prop
	// creation's lift overlay, which must not replace the match setup's links and references mid-creation.
	const s32 overlay = !prefer_mp && g_Vars.normmplayerisrunning;
	return s_scenarioSourceCompileSetup(stage, prefer_mp, out_size, !overlay);
}

} // extern "C"
