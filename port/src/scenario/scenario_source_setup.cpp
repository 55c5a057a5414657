/*
 * The setup table: one record per setup command of a stage, each with its
 * kind, native type, order and command bytes, filled by the rows of
 * "setup.fields.json" and "objects.json", then sorted into the command
 * stream of the stage setup block.
 */
#include "scenario_source_setup.h"

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <unordered_map>

namespace {

// Turns setup rows into native command buffers, held in a table of records that can be looked up
// by id. s_Kinds ties each kind name to its type, length and base flag. s_setupFindOrAddRecord
// finds a record through a lazily built index or creates it zeroed, and the bounds-checked writers
// then fill its bytes. Field rows are parsed first, object rows may add to the same table, and
// s_setupSortTable must run before the commands are laid out, since references are distances
// between positions. Failures return 0 or null, and the table keeps the first error text.
struct SetupKindDef {
	u8 type;
	const char *kind;
	u16 len;
	u8 base;
};

/* The kinds in lookup order, with each command's length and whether it begins with the object header. */
const SetupKindDef s_Kinds[] = {
	{1, "door", 256, 1}, {2, "door_scale", 8, 0}, {3, "prop", 112, 1}, {4, "key", 120, 1}, {5, "alarm", 112, 1},
	{6, "cctv", 216, 1}, {7, "ammo_crate", 120, 1}, {8, "weapon_pickup", 128, 1}, {9, "character_spawn", 44, 0},
	{10, "single_monitor", 248, 1}, {11, "multi_monitor", 632, 1}, {12, "hanging_monitors", 112, 1},
	{13, "autogun", 208, 1}, {14, "linked_guns", 8, 0}, {15, "debris", 112, 1}, {17, "hat", 112, 1},
	{18, "grenade_probability", 8, 0}, {19, "lift_door_link", 40, 0}, {20, "multi_ammo_crate", 192, 1},
	{21, "shield", 128, 1}, {22, "tag", 24, 0}, {23, "objective_begin", 16, 0}, {24, "objective_end", 4, 0},
	{25, "objective_destroy_object", 8, 0}, {26, "objective_complete_flags", 8, 0},
	{27, "objective_fail_flags", 8, 0}, {28, "objective_collect_object", 8, 0},
	{29, "objective_throw_object", 8, 0}, {30, "objective_holograph", 24, 0}, {31, "objective_marker", 4, 0},
	{32, "objective_enter_room", 24, 0}, {33, "objective_throw_in_room", 24, 0},
	{34, "objective_marker_22", 4, 0}, {35, "briefing", 24, 0}, {36, "gas_bottle", 112, 1},
	{37, "rename_object", 48, 0}, {38, "padlocked_door", 32, 0}, {39, "truck", 168, 1}, {40, "heli", 176, 1},
	{45, "tank", 128, 0}, {46, "camera_position", 28, 0}, {42, "glass", 120, 1}, {43, "safe", 112, 1},
	{44, "safe_item", 40, 0}, {47, "tinted_glass", 128, 1}, {48, "lift", 184, 1},
	{49, "conditional_scenery", 40, 0}, {50, "blocked_path", 32, 0}, {51, "hoverbike", 248, 1},
	{53, "hover_prop", 176, 1}, {54, "fan", 136, 1}, {55, "hover_car", 184, 1}, {56, "pad_effect", 12, 0},
	{57, "chopper", 272, 1}, {58, "mine", 128, 1}, {59, "escalator_step", 128, 1},
};
static_assert(sizeof(s_Kinds) / sizeof(s_Kinds[0]) == 56, "every kind of the stream");

// Null for a type without a row in s_Kinds, such as 52, the end command, which the block builder
// writes itself and which is never a record.
const SetupKindDef *s_kindForType(u8 type)
{
	for (const SetupKindDef &k : s_Kinds) {
		if (k.type == type) {
			return &k;
		}
	}
	return nullptr;
}

using IdIndex = std::unordered_map<std::string, s32>;

// The map holds array positions, not pointers, so it survives growth of the record array but not a
// sort. When an id occurs twice in the records, emplace keeps the first position.
IdIndex *s_index(scenario_source_setup_table *table)
{
	if (!table->index) {
		// Rebuilt from the records (the table may have been filled by hand or sorted since).
		IdIndex *index = new (std::nothrow) IdIndex();
		if (!index) {
			return nullptr;
		}
		for (s32 i = 0; i < table->count; i++) {
			index->emplace(table->records[i].id, i);
		}
		table->index = index;
	}
	return (IdIndex *)table->index;
}

void s_dropIndex(scenario_source_setup_table *table)
{
	// The cast back is needed for the map's destructor to run; deleting null does nothing, so a
	// table that never built its index can be dropped too.
	delete (IdIndex *)table->index;
	table->index = nullptr;
}

} // namespace

extern "C" {

// Matches the whole name, case included. out_type may be null for a plain test, and it stays
// untouched when the kind is unknown.
s32 s_setupKindToObjType(const char *kind, u8 *out_type)
{
	if (!kind) {
		return 0;
	}
	for (const SetupKindDef &k : s_Kinds) {
		if (strcmp(k.kind, kind) == 0) {
			if (out_type) {
				*out_type = k.type;
			}
			return 1;
		}
	}
	return 0;
}

const char *s_setupKindForType(u8 type)
{
	const SetupKindDef *k = s_kindForType(type);
	return k ? k->kind : nullptr;
}

// 0 stands for an unknown type, which s_setupFindOrAddRecord treats as unsupported; no kind in the
// table has length 0.
u32 s_setupCommandLengthBytesForType(u8 type)
{
	const SetupKindDef *k = s_kindForType(type);
	return k ? k->len : 0;
}

// Decides whether s_objectsRow may write pad, model and flags at the object header's offsets. The
// length alone does not tell: type 45 is 128 bytes long yet has no such header.
s32 s_setupObjTypeHasDefaultBase(u8 type)
{
	const SetupKindDef *k = s_kindForType(type);
	return k ? k->base : 0;
}

// The format may use at most two %s, since a and b are the only arguments handed on.
void s_setFirstError(char *error, size_t n, const char *format, const char *a, const char *b)
{
	if (!error || error[0] || !format) {
		return;
	}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	snprintf(error, n, format, a ? a : "", b ? b : "");
#pragma GCC diagnostic pop
}

s32 s_sourceTableOpens(const char *text, const char *schema, const char **out_end)
{
	const char *end = text + strlen(text);
	*out_end = end;
	// The schema is tested before the rows, so a text lacking both yields 1. out_end is already
	// set by then, whatever the result.
	if (!scnsrc::s_schemaIs(text, end, schema)) {
		return 1;
	}
	return scnsrc::s_rowsArrayStarts(text, end) ? 0 : 2;
}

void s_setupTableSetError(scenario_source_setup_table *table, const char *format, const char *a, const char *b)
{
	if (table) {
		s_setFirstError(table->error, sizeof(table->error), format, a, b);
	}
}

void s_setupInitRecordBytes(scenario_source_setup_record *record)
{
	if (!record || !record->bytes) {
		return;
	}
	memset(record->bytes, 0, record->len);
	if (record->len >= 4) {
		// Byte 3 is the top byte of the first 32-bit word on a little-endian machine, the same
		// place where the block builder puts the end command's type.
		record->bytes[3] = record->type;
	}
}

// For a known id the record comes back as it is: kind and default_order count only when it is
// created. Use the returned pointer before the next add, because growing the array may move the
// records.
scenario_source_setup_record *s_setupFindOrAddRecord(scenario_source_setup_table *table, const char *record_id,
		const char *kind, s32 default_order)
{
	if (!table || !record_id || !record_id[0] || !kind || !kind[0]) {
		return nullptr;
	}
	IdIndex *index = s_index(table);
	if (!index) {
		s_setupTableSetError(table, "setup record allocation failed for '%s'", record_id, "");
		return nullptr;
	}
	auto found = index->find(record_id);
	if (found != index->end()) {
		return &table->records[found->second];
	}
	// A cut id would name the same record as another row's: longer ids are refused, not cut.
	if (strlen(record_id) >= SETUP_RECORD_ID_MAX) {
		s_setupTableSetError(table, "setup record id '%s' is longer than 31 characters", record_id, "");
		return nullptr;
	}
	u8 type = 0;
	if (!s_setupKindToObjType(kind, &type)) {
		s_setupTableSetError(table, "unknown setup record kind '%s' for '%s'", kind, record_id);
		return nullptr;
	}
	const u32 len = s_setupCommandLengthBytesForType(type);
	if (len == 0) {
		s_setupTableSetError(table, "unsupported setup record kind '%s' for '%s'", kind, record_id);
		return nullptr;
	}
	// The old capacity is kept so that only the new tail is cleared: growing from 32 to 64 would
	// zero entries 32 to 63 and leave the filled ones alone.
	const s32 before = table->capacity;
	if (!scnsrc::s_growArray(&table->records, &table->capacity, table->count, 32)) {
		s_setupTableSetError(table, "setup record allocation failed for '%s'", record_id, "");
		return nullptr;
	}
	if (table->capacity > before) {
		memset(table->records + before, 0, (size_t)(table->capacity - before) * sizeof(*table->records));
	}
	scenario_source_setup_record *record = &table->records[table->count];
	memset(record, 0, sizeof(*record));
	s_copyString(record->id, sizeof(record->id), record_id);
	s_copyString(record->kind, sizeof(record->kind), kind);
	record->type = type;
	record->order = default_order;
	record->len = len;
	record->bytes = (u8 *)malloc(len);
	// Counted before the allocation is checked, so a record whose bytes are null still belongs to
	// the table. s_setupFreeTable copes with it, as free accepts null.
	table->count++;
	if (!record->bytes) {
		s_setupTableSetError(table, "setup command allocation failed for '%s'", record_id, "");
		return nullptr;
	}
	s_setupInitRecordBytes(record);
	// The map's insertion allocates and may throw. It is caught here, so that the failure reaches
	// the caller as null plus an error text, as the others do, and no exception leaves a C-linkage
	// function.
	try {
		index->emplace(record->id, table->count - 1);
	} catch (...) {
		s_setupTableSetError(table, "setup record allocation failed for '%s'", record_id, "");
		return nullptr;
	}
	return record;
}

// The end is summed in 64 bits: offset 0xffffffff with size 1 would wrap to 0 in 32 bits and pass.
// A write that does not fit entirely changes nothing and returns 0.
s32 s_setupWriteRaw(scenario_source_setup_record *record, u32 offset, const void *source, u32 size)
{
	if (!record || !record->bytes || !source || (u64)offset + size > record->len) {
		return 0;
	}
	memcpy(record->bytes + offset, source, size);
	return 1;
}

// Keeps the low 8 bits without a range check: 300 is stored as 44. A caller that cares must test
// the range first.
s32 s_setupWriteU8(scenario_source_setup_record *record, u32 offset, u32 value)
{
	const u8 v = (u8)value;
	return s_setupWriteRaw(record, offset, &v, 1);
}

// Stores the two's complement byte, so -1 becomes 0xff.
s32 s_setupWriteS8(scenario_source_setup_record *record, u32 offset, s32 value)
{
	const u8 v = (u8)(u32)value;
	return s_setupWriteRaw(record, offset, &v, 1);
}

s32 s_setupWriteU16(scenario_source_setup_record *record, u32 offset, u32 value)
{
	const u16 v = (u16)value;
	return s_setupWriteRaw(record, offset, &v, 2);
}

// Cuts to the low 16 bits, which is why s_setupWriteRecordRefS16 checks the range before it calls.
s32 s_setupWriteS16(scenario_source_setup_record *record, u32 offset, s32 value)
{
	const u16 v = (u16)(u32)value;
	return s_setupWriteRaw(record, offset, &v, 2);
}

s32 s_setupWriteU32(scenario_source_setup_record *record, u32 offset, u32 value)
{
	return s_setupWriteRaw(record, offset, &value, 4);
}

s32 s_setupWriteS32(scenario_source_setup_record *record, u32 offset, s32 value)
{
	return s_setupWriteRaw(record, offset, &value, 4);
}

// Copies the float's bit pattern; passing the value through the integer writers would convert it
// instead.
s32 s_setupWriteF32(scenario_source_setup_record *record, u32 offset, f32 value)
{
	return s_setupWriteRaw(record, offset, &value, 4);
}

// Only truck, heli, hover_car and chopper have this slot. It is 8 bytes wide, so the id is widened
// with zeros and all eight bytes are written. Other types return 0 unchanged.
s32 s_setupWriteVehicleAilistRef(scenario_source_setup_record *record, u32 list_id)
{
	if (!record || (record->type != 39 && record->type != 40 && record->type != 55 && record->type != 57)) {
		return 0;
	}
	const u64 v = list_id;
	return s_setupWriteRaw(record, 112, &v, 8);
}

// An id that carries an index takes its order from it; a negative parse result means there is
// none, and the caller's fallback is used.
s32 s_setupRecordOrderFromId(const char *record_id, s32 fallback_order)
{
	const s32 n = s_parseIndexedRef(record_id);
	return n < 0 ? fallback_order : n;
}

// The result is relative: a record of order 12 that refers to index 9 gets -3. The subtraction is
// done in 64 bits so that it cannot overflow before the range test.
s32 s_setupRecordRefOffset(const scenario_source_setup_record *record, const char *ref_record_id, s32 *out)
{
	if (!record || !ref_record_id || !ref_record_id[0] || !out) {
		return 0;
	}
	const s32 n = s_parseIndexedRef(ref_record_id);
	if (n < 0) {
		return 0;
	}
	const s64 diff = (s64)n - record->order;
	if (diff < INT32_MIN || diff > INT32_MAX) {
		return 0;
	}
	*out = (s32)diff;
	return 1;
}

// An empty or null reference writes 0, while one that is given but cannot be resolved fails. A
// difference of 32767 still fits; 32768 is refused.
s32 s_setupWriteRecordRefS16(scenario_source_setup_record *record, u32 offset, const char *ref_record_id)
{
	s32 diff = 0;
	if (ref_record_id && ref_record_id[0] && !s_setupRecordRefOffset(record, ref_record_id, &diff)) {
		return 0;
	}
	// A difference cut to 16 bits would name another command than the one the row meant.
	if (diff < INT16_MIN || diff > INT16_MAX) {
		return 0;
	}
	return s_setupWriteS16(record, offset, diff);
}

// Same rules as the 16-bit form, without the narrowing test, since s_setupRecordRefOffset already
// keeps the difference within 32 bits.
s32 s_setupWriteRecordRefS32(scenario_source_setup_record *record, u32 offset, const char *ref_record_id)
{
	s32 diff = 0;
	if (ref_record_id && ref_record_id[0] && !s_setupRecordRefOffset(record, ref_record_id, &diff)) {
		return 0;
	}
	return s_setupWriteS32(record, offset, diff);
}

int s_setupCompareRecords(const void *a, const void *b)
{
	const scenario_source_setup_record *ra = (const scenario_source_setup_record *)a;
	const scenario_source_setup_record *rb = (const scenario_source_setup_record *)b;
	if (ra->order != rb->order) {
		return ra->order < rb->order ? -1 : 1;
	}
	// qsort is not stable, so equal orders are settled by id; this keeps the record named in the
	// error for a repeated order the same from run to run.
	return memcmp(ra->id, rb->id, sizeof(ra->id));
}

s32 s_setupSortTable(scenario_source_setup_table *table)
{
	if (!table) {
		return 0;
	}
	// Must go before the records move, because its positions would then point at other records.
	// The next lookup rebuilds it.
	s_dropIndex(table);
	if (table->count > 1) {
		qsort(table->records, (size_t)table->count, sizeof(*table->records), s_setupCompareRecords);
	}
	// References are differences of command positions: a gap or a repeated order would make them name other
	// commands than the ones the rows (and the link check) meant.
	for (s32 i = 0; i < table->count; i++) {
		// Once sorted, position and order must agree: orders 0, 1, 3 fail at position 2, and so do
		// 0, 1, 1.
		if (table->records[i].order != i) {
			char at[16];
			snprintf(at, sizeof(at), "%d", i);
			s_setupTableSetError(table, "setup record '%s' does not hold command order %s (orders must be 0 to n-1, each once)",
					table->records[i].id, at);
			return 0;
		}
	}
	return 1;
}

// Frees what the records own before the array itself. The final clearing leaves an empty table,
// which can be filled again or freed a second time.
void s_setupFreeTable(scenario_source_setup_table *table)
{
	if (!table) {
		return;
	}
	for (s32 i = 0; i < table->count; i++) {
		free(table->records[i].bytes);
	}
	free(table->records);
	s_dropIndex(table);
	memset(table, 0, sizeof(*table));
}

// Each row sets one field, so several rows with the same record_id build up one record. The table
// must come in with an empty error text, because an older error would make the result 0.
s32 s_setupParseFieldsJson(const char *text, scenario_source_setup_table *table)
{
	if (!text || !table) {
		return 0;
	}
	const char *end;
	if (const s32 bad = s_sourceTableOpens(text, "qv2.scenario.setup.fields.v1", &end)) {
		s_setupTableSetError(table, bad == 1 ? "missing qv2.scenario.setup.fields.v1 schema" : "missing setup field rows", "", "");
		return 0;
	}
	s32 ok = 1;
	s32 rowIndex = 0;
	scnsrc::s_walkRows(text, end,
			[&](const char *row, const char *rowEnd) -> s32 {
				char id[64], kind[64], field[96], type[64], value[64], catalog[64], ref[64];
				if (!s_jsonReadStringValue(row, rowEnd, "record_id", id, sizeof(id))
						|| !s_jsonReadStringValue(row, rowEnd, "kind", kind, sizeof(kind))
						|| !s_jsonReadStringValue(row, rowEnd, "field", field, sizeof(field))
						|| !s_jsonReadStringValue(row, rowEnd, "type", type, sizeof(type))) {
					s_setupTableSetError(table, "setup field row missing required keys", "", "");
					ok = 0;
					return 0;
				}
				s_jsonReadOptionalStringValue(row, rowEnd, "value", value, sizeof(value));
				s_jsonReadOptionalStringValue(row, rowEnd, "catalog_id", catalog, sizeof(catalog));
				s_jsonReadOptionalStringValue(row, rowEnd, "ref_record_id", ref, sizeof(ref));
				// rowIndex advances on every row, not on every new record, so the fallback for an
				// id without an index is the row's own number: the third row passes 2.
				scenario_source_setup_record *record = s_setupFindOrAddRecord(table, id, kind, s_setupRecordOrderFromId(id, rowIndex++));
				if (!record) {
					ok = 0;
					return 0;
				}
				if (!s_setupApplyKnownField(table, record, field, type, value, catalog, ref)) {
					// If the field applier has already stored a more precise error, that one stays
					// and this general text is dropped.
					s_setupTableSetError(table, "unsupported setup source field '%s' on '%s'", field, id);
					ok = 0;
					return 0;
				}
				return 1;
			},
			[&](s32 unterminated) {
				s_setupTableSetError(table, unterminated ? "unterminated setup field row" : "invalid setup field row", "", "");
				ok = 0;
			});
	return ok && !table->error[0];
}

} // extern "C"
