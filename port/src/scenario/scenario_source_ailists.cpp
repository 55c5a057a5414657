/*
 * AI lists from "ai/ailists.json": one row per command, grouped into lists
 * by their reference, each list's rows in command index order, operands as
 * byte arrays with catalog-dependent operands patched from catalog ids.
 * Every command must have its opcode's length and every list must walk to
 * its end command inside its own bytes: the interpreter steps by the
 * command table's lengths, so a short command or a missing end would read
 * past the stage block.
 */
#include "scenario_source_setup.h"

#include <stdio.h>

#include "game/ailist_bytecode.h"
#include "strutil.h"

namespace {

// Each command owns its own operand buffer, so those go before the array that points to them.
void s_freeList(scenario_source_ai_list *list)
{
	for (s32 i = 0; i < list->count; i++) {
		free(list->commands[i].operands);
	}
	free(list->commands);
}

/* The number value of key (a JSON number or a string holding one), below 2^32. */
s32 s_readU32(const char *start, const char *end, const char *key, u32 *out)
{
	return s_jsonReadU32Value(start, end, key, out);
}

/* Checks the command against the command table: a used slot, and 2 + operands its length (the print command
 * carries its text, checked with the list). */
s32 s_commandFitsOpcode(const scenario_source_ai_command *cmd)
{
	if (!chraiOpcodeIsCommand(cmd->opcode)) {
		return 0;
	}
	return cmd->opcode == AI_OPCODE_PRINT || chraiCommandLengthForOpcode(cmd->opcode) == 2 + cmd->operand_count;
}

} // namespace

extern "C" {

void s_aiTableSetError(scenario_source_ai_table *table, const char *format, const char *a, const char *b)
{
	if (table) {
		s_setFirstError(table->error, sizeof(table->error), format, a, b);
	}
}

// Takes a null table, and leaves the table zeroed so it can be filled or freed again. The zeroing
// also clears the error text, so a caller that wants to report it must read it before this call.
void s_aiFreeTable(scenario_source_ai_table *table)
{
	if (!table) {
		return;
	}
	for (s32 i = 0; i < table->count; i++) {
		s_freeList(&table->lists[i]);
	}
	free(table->lists);
	memset(table, 0, sizeof(*table));
}

// Returns the list with this ref, adding an empty one when there is none. One ref stands for one
// id: meeting it again with another id is an error, not a second list. The pointer is valid only
// until the next add, because growing the array can move every list.
scenario_source_ai_list *s_aiFindOrAddList(scenario_source_ai_table *table, const char *ref, s32 id)
{
	if (!table) {
		return nullptr;
	}
	if (!ref || !ref[0]) {
		s_aiTableSetError(table, "missing AI list ref '%s'", "", "");
		return nullptr;
	}
	for (s32 i = 0; i < table->count; i++) {
		if (strcmp(table->lists[i].ref, ref) == 0) {
			if (table->lists[i].id == id) {
				return &table->lists[i];
			}
			s_aiTableSetError(table, "AI list ref '%s' changed id", ref, "");
			return nullptr;
		}
	}
	const s32 before = table->capacity;
	if (!scnsrc::s_growArray(&table->lists, &table->capacity, table->count, 16)) {
		s_aiTableSetError(table, "out of memory adding AI list '%s'", "", "");
		return nullptr;
	}
	// Growing goes through realloc, which leaves the new tail uninitialised.
	if (table->capacity > before) {
		memset(table->lists + before, 0, (size_t)(table->capacity - before) * sizeof(*table->lists));
	}
	scenario_source_ai_list *list = &table->lists[table->count++];
	memset(list, 0, sizeof(*list));
	s_copyString(list->ref, sizeof(list->ref), ref);
	list->id = id;
	return list;
}

// On success the list takes over the operand buffer and cmd is zeroed, so freeing cmd's operands
// afterwards does nothing. On failure cmd is untouched and the caller still owns the buffer.
s32 s_aiAppendCommand(scenario_source_ai_table *table, scenario_source_ai_list *list, scenario_source_ai_command *cmd)
{
	if (!table || !list || !cmd) {
		return 0;
	}
	const s32 before = list->capacity;
	if (!scnsrc::s_growArray(&list->commands, &list->capacity, list->count, 16)) {
		s_aiTableSetError(table, "out of memory adding AI command '%s'", "", "");
		return 0;
	}
	if (list->capacity > before) {
		memset(list->commands + before, 0, (size_t)(list->capacity - before) * sizeof(*list->commands));
	}
	const u32 bytes = 2 + cmd->operand_count;
	// Offsets are 16-bit: 65,535 bytes is the longest list the interpreter runs.
	if (bytes >= AI_LIST_MAX_BYTES || list->byte_count + bytes >= AI_LIST_MAX_BYTES) {
		s_aiTableSetError(table, "AI list '%s' is longer than 65,535 bytes", list->ref, "");
		return 0;
	}
	list->commands[list->count++] = *cmd;
	// These totals must match what s_aiWriteListBytes emits, since the list's count sizes the
	// buffer it writes to.
	list->byte_count += bytes;
	table->byte_count += bytes;
	memset(cmd, 0, sizeof(*cmd));
	return 1;
}

// Reads the array into a new buffer that the caller must free. An empty array succeeds with a null
// buffer and count 0. A missing key, a value that is no array, an unterminated array or a bad
// element returns 0 with both outputs still null and 0.
s32 s_aiParseOperandsJsonArray(const char *start, const char *end, const char *key, u8 **out_bytes, u32 *out_count)
{
	*out_bytes = nullptr;
	*out_count = 0;
	const char *p = s_jsonValueAfterKey(start, end, key);
	if (!p || *p != '[') {
		return 0;
	}
	u8 *bytes = nullptr;
	s32 count = 0, capacity = 0;
	p++;
	for (;;) {
		// Commas are skipped like white space, so this one call moves past the separator left by
		// the previous element.
		p = scnsrc::s_skipBlanks(p, end, 1);
		if (p >= end || !*p) {
			free(bytes);
			return 0;
		}
		if (*p == ']') {
			*out_bytes = bytes;
			*out_count = (u32)count;
			return 1;
		}
		u32 v = 0;
		if (*p == '"') {
			char text[64];
			p = scnsrc::s_readQuoted(p, end, text, sizeof(text));
			char *endp = nullptr;
			if (!p || !text[0] || (v = strToU32(text, &endp), !endp || endp == text) || v > 255) {
				free(bytes);
				return 0;
			}
		} else {
			// Converted from a bounded copy: the range may end in the middle of a number.
			char text[32];
			size_t n = 0;
			while (p + n < end && n + 1 < sizeof(text) && p[n] && p[n] != ',' && p[n] != ']'
					&& !isspace((unsigned char)p[n])) {
				text[n] = p[n];
				n++;
			}
			text[n] = '\0';
			char *endp = nullptr;
			v = strToU32(text, &endp);
			// The whole token has to be a number from 0 to 255, so "12x" and "256" both fail. The
			// minus sign is looked for in the text because v is unsigned and could not show it.
			if (!n || !endp || endp == text || *endp || v > 255 || text[0] == '-') {
				free(bytes);
				return 0;
			}
			p += n;
		}
		if (!scnsrc::s_growArray(&bytes, &capacity, count, 16)) {
			free(bytes);
			return 0;
		}
		bytes[count++] = (u8)v;
	}
}

// Overwrites operand bytes with the numbers that the catalog ids resolve to. An empty id leaves
// the row's own bytes, and an id that the opcode does not use is ignored. Each branch checks the
// operand count before it writes, so no write leaves the buffer. A failure can come after earlier
// bytes were patched, so the command must then be dropped.
s32 s_aiApplyCatalogOperands(scenario_source_ai_table *table, scenario_source_ai_command *cmd, const char *model_id,
		const char *weapon_id, const char *body_id, const char *head_id)
{
	const u16 op = cmd->opcode;
	s32 v;
	if (model_id && model_id[0] && (op == 28 || op == 201 || op == 200)) {
		const char *text = op == 200 ? "bad AI weapon model catalog id '%s'" : "bad AI model catalog id '%s'";
		if (cmd->operand_count < 2 || !s_setupResolveModelnum(model_id, &v)) {
			s_aiTableSetError(table, text, model_id, "");
			return 0;
		}
		// High byte first: model number 291 (0x0123) is stored as 1, 35.
		cmd->operands[0] = (u8)((u32)v >> 8);
		cmd->operands[1] = (u8)v;
	}
	// Opcode 200 takes both ids: the model fills bytes 0 and 1, the weapon byte 2.
	if (weapon_id && weapon_id[0] && op == 200) {
		if (cmd->operand_count < 3 || !s_setupResolveWeaponnum(weapon_id, &v)) {
			s_aiTableSetError(table, "bad AI weapon catalog id '%s'", weapon_id, "");
			return 0;
		}
		cmd->operands[2] = (u8)v;
	}
	if (body_id && body_id[0] && (op == 198 || op == 199)) {
		if (cmd->operand_count < 1 || !s_setupResolveBodyNum(body_id, &v)) {
			s_aiTableSetError(table, "bad AI body catalog id '%s'", body_id, "");
			return 0;
		}
		cmd->operands[0] = (u8)v;
	}
	if (head_id && head_id[0] && (op == 198 || op == 199)) {
		if (cmd->operand_count < 2 || !s_setupResolveHeadNum(head_id, &v)) {
			s_aiTableSetError(table, "bad AI head catalog id '%s'", head_id, "");
			return 0;
		}
		cmd->operands[1] = (u8)v;
	}
	return 1;
}

// Writes the opcode high byte first, then the operands, for each command in order. The buffer must
// hold list->byte_count bytes.
void s_aiWriteListBytes(const scenario_source_ai_list *list, u8 *out)
{
	for (s32 i = 0; i < list->count; i++) {
		const scenario_source_ai_command *c = &list->commands[i];
		*out++ = (u8)(c->opcode >> 8);
		*out++ = (u8)c->opcode;
		// A command without operands may have a null buffer, which must not reach memcpy.
		if (c->operand_count) {
			memcpy(out, c->operands, c->operand_count);
			out += c->operand_count;
		}
	}
}

// Expects a zeroed table, because an error text already in it makes the load fail. On failure the
// lists read so far stay in the table, so the caller frees it either way.
s32 s_loadAiListSourceJson(const char *text, scenario_source_ai_table *table)
{
	if (!text || !table) {
		return 0;
	}
	const char *end;
	if (const s32 bad = s_sourceTableOpens(text, "qv2.scenario.ai.lists.v1", &end)) {
		s_aiTableSetError(table, bad == 1 ? "bad AI list schema '%s'" : "missing AI list rows '%s'", "", "");
		return 0;
	}
	// The walk returns nothing, and a row returning 0 only stops it, so failure is carried out
	// through this flag.
	s32 ok = 1;
	scnsrc::s_walkRows(text, end,
			[&](const char *row, const char *rowEnd) -> s32 {
				char ref[32] = "", node[96], name[64];
				char model[64] = "", weapon[64] = "", body[64] = "", head[64] = "";
				u32 listId, index, offset, opcode;
				// The offset, graph node and opcode name must be present but are not stored. The
				// opcode limit keeps the later cast to 16 bits exact.
				if (!s_jsonReadStringValue(row, rowEnd, "ailist_ref", ref, sizeof(ref))
						|| !s_readU32(row, rowEnd, "list_id", &listId)
						|| !s_jsonReadStringValue(row, rowEnd, "graph_node", node, sizeof(node))
						|| !s_readU32(row, rowEnd, "command_index", &index) || !s_readU32(row, rowEnd, "offset", &offset)
						|| !s_readU32(row, rowEnd, "opcode", &opcode)
						|| !s_jsonReadStringValue(row, rowEnd, "opcode_name", name, sizeof(name)) || opcode >= 65536
						|| !node[0] || !name[0]) {
					s_aiTableSetError(table, "bad AI row '%s'", ref, "");
					ok = 0;
					return 0;
				}
				scenario_source_ai_list *list = s_aiFindOrAddList(table, ref, (s32)listId);
				if (!list) {
					ok = 0;
					return 0;
				}
				// The index must equal the number of commands already in the list: after 0 and 1
				// only 2 is accepted, so gaps, repeats and swaps fail. Rows of different lists may
				// still be interleaved.
				if (index != (u32)list->count) {
					s_aiTableSetError(table, "AI row '%s' has out-of-order command index", ref, "");
					ok = 0;
					return 0;
				}
				scenario_source_ai_command cmd = {};
				cmd.opcode = (u16)opcode;
				s_jsonReadOptionalStringValue(row, rowEnd, "model_catalog_id", model, sizeof(model));
				s_jsonReadOptionalStringValue(row, rowEnd, "weapon_catalog_id", weapon, sizeof(weapon));
				s_jsonReadOptionalStringValue(row, rowEnd, "body_catalog_id", body, sizeof(body));
				s_jsonReadOptionalStringValue(row, rowEnd, "head_catalog_id", head, sizeof(head));
				if (!s_aiParseOperandsJsonArray(row, rowEnd, "operands", &cmd.operands, &cmd.operand_count)) {
					ok = 0;
					return 0;
				}
				if (!s_commandFitsOpcode(&cmd)) {
					char op[16];
					snprintf(op, sizeof(op), "%u", opcode);
					s_aiTableSetError(table,
							chraiOpcodeIsCommand(cmd.opcode) ? "AI row '%s' opcode %s has the wrong operand count"
															 : "AI row '%s' opcode %s names no command",
							ref, op);
					free(cmd.operands);
					ok = 0;
					return 0;
				}
				// The operands still belong to cmd if either step fails, so they are freed here.
				if (!s_aiApplyCatalogOperands(table, &cmd, model, weapon, body, head)
						|| !s_aiAppendCommand(table, list, &cmd)) {
					free(cmd.operands);
					ok = 0;
					return 0;
				}
				return 1;
			},
			[&](s32) {
				s_aiTableSetError(table, "bad AI row '%s'", "", "");
				ok = 0;
			});
	if (!ok || table->error[0]) {
		return 0;
	}
	// Each list must walk to its end command by the command table's lengths, inside its own bytes.
	for (s32 i = 0; i < table->count; i++) {
		const scenario_source_ai_list *list = &table->lists[i];
		// Asks for at least one byte, since malloc(0) may return null and would look like a lack
		// of memory.
		u8 *bytes = (u8 *)malloc(list->byte_count ? list->byte_count : 1);
		if (!bytes) {
			s_aiTableSetError(table, "out of memory adding AI list '%s'", list->ref, "");
			return 0;
		}
		s_aiWriteListBytes(list, bytes);
		const u32 walked = chraiValidateList(bytes, list->byte_count);
		free(bytes);
		if (!walked) {
			s_aiTableSetError(table, "AI list '%s' does not reach its end command inside its bytes", list->ref, "");
			return 0;
		}
	}
	return 1;
}

} // extern "C"
