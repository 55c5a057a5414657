/*
 * The AI list byte-code: commands of a two-byte big-endian opcode and
 * operands, each of the length the command table gives it (the print
 * command carries a NUL-ended text instead), and the end command 0004.
 */
#include "game/ailist_bytecode.h"
#include "game/chrai.h"

#include <stddef.h>

namespace {

/* Command lengths in bytes, opcode included, for opcodes 0 to 480: 0 for the variable print command, 1 for an
 * empty slot. */
const u16 s_CommandLengths[AI_OPCODE_COUNT] = {
	/* 000 */ 3, 3, 3, 2, 2, 5, 5, 4, 2, 2, 2, 12, 3, 2, 2, 3,
	/* 010 */ 3, 3, 3, 3, 3, 7, 7, 7, 7, 8, 5, 7, 6, 4, 3, 4,
	/* 020 */ 4, 3, 2, 3, 2, 2, 3, 5, 2, 2, 3, 3, 3, 3, 3, 4,
	/* 030 */ 4, 4, 3, 4, 4, 3, 2, 4, 4, 3, 3, 3, 3, 4, 4, 3,
	/* 040 */ 7, 7, 3, 3, 3, 4, 3, 3, 4, 5, 3, 3, 3, 4, 6, 4,
	/* 050 */ 4, 4, 5, 5, 8, 8, 6, 6, 5, 7, 7, 7, 5, 5, 4, 5,
	/* 060 */ 5, 5, 4, 5, 1, 3, 3, 3, 3, 3, 4, 5, 3, 3, 5, 4,
	/* 070 */ 4, 4, 5, 4, 4, 4, 4, 4, 4, 5, 5, 4, 4, 4, 4, 4,
	/* 080 */ 4, 5, 5, 4, 3, 3, 4, 3, 4, 3, 3, 3, 4, 3, 5, 5,
	/* 090 */ 3, 2, 4, 3, 3, 3, 5, 4, 3, 3, 3, 7, 7, 9, 8, 8,
	/* 0a0 */ 9, 6, 6, 8, 6, 6, 7, 7, 7, 8, 7, 7, 8, 7, 7, 8,
	/* 0b0 */ 3, 4, 4, 5, 4, 0, 2, 2, 2, 2, 3, 3, 6, 6, 2, 2,
	/* 0c0 */ 4, 2, 2, 3, 5, 5, 13, 12, 10, 9, 10, 5, 6, 9, 5, 6,
	/* 0d0 */ 7, 7, 7, 3, 6, 3, 6, 6, 3, 3, 5, 3, 2, 2, 4, 7,
	/* 0e0 */ 4, 3, 7, 3, 3, 4, 1, 1, 3, 4, 4, 6, 4, 4, 5, 6,
	/* 0f0 */ 3, 3, 2, 3, 14, 2, 3, 3, 4, 5, 3, 3, 4, 4, 2, 2,
	/* 100 */ 3, 3, 11, 3, 2, 5, 5, 3, 6, 6, 8, 4, 4, 2, 4, 6,
	/* 110 */ 6, 4, 8, 3, 3, 3, 3, 3, 7, 7, 8, 7, 7, 8, 4, 4,
	/* 120 */ 4, 5, 9, 9, 3, 3, 3, 3, 4, 4, 4, 3, 3, 1, 1, 2,
	/* 130 */ 10, 3, 4, 4, 5, 3, 4, 4, 4, 8, 5, 3, 3, 4, 2, 3,
	/* 140 */ 5, 9, 4, 2, 2, 2, 2, 4, 4, 6, 6, 3, 1, 1, 1, 1,
	/* 150 */ 1, 1, 5, 1, 1, 1, 1, 3, 1, 1, 1, 3, 2, 1, 1, 1,
	/* 160 */ 1, 1, 1, 1, 1, 4, 4, 3, 4, 4, 7, 10, 2, 5, 5, 5,
	/* 170 */ 4, 5, 4, 4, 3, 3, 3, 9, 4, 11, 3, 4, 5, 3, 2, 3,
	/* 180 */ 2, 5, 4, 3, 4, 2, 6, 3, 4, 4, 5, 3, 4, 4, 7, 8,
	/* 190 */ 3, 3, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 5,
	/* 1a0 */ 4, 2, 4, 3, 6, 3, 4, 4, 1, 1, 3, 5, 1, 3, 3, 4,
	/* 1b0 */ 1, 18, 3, 3, 3, 4, 3, 5, 4, 2, 7, 4, 4, 3, 5, 5,
	/* 1c0 */ 4, 4, 4, 4, 4, 2, 4, 3, 3, 3, 5, 8, 3, 4, 3, 4,
	/* 1d0 */ 5, 5, 3, 5, 6, 3, 6, 5, 5, 11, 3, 3, 3, 4, 3, 8,
	/* 1e0 */ 2
};

// Joins two bytes high byte first, so 01 b1 gives 0x1b1 whatever the host's byte order. There is
// no bound here; the caller makes sure that both bytes exist.
u16 s_opcodeAt(const u8 *list, u32 offset)
{
	return (u16)((list[offset] << 8) | list[offset + 1]);
}

} // namespace

extern "C" {

// An opcode past the table counts as one byte, which keeps a walk moving. Print answers 0 here, so
// a walk using this alone would stand still on it; chraiGetCommandLength measures its text
// instead.
u32 chraiCommandLengthForOpcode(u16 opcode)
{
	return opcode < AI_OPCODE_COUNT ? s_CommandLengths[opcode] : 1;
}

s32 chraiOpcodeIsCommand(u16 opcode)
{
	// Empty slots have length 1, shorter than an opcode, so no real command can share that value.
	return opcode < AI_OPCODE_COUNT && (opcode == AI_OPCODE_PRINT || s_CommandLengths[opcode] != 1);
}

u32 chraiGetCommandLength(const u8 *ailist, u32 aioffset)
{
	const u16 opcode = s_opcodeAt(ailist, aioffset);
	if (opcode == AI_OPCODE_PRINT) {
		u32 pos = aioffset + 2;
		while (ailist[pos] != '\0') {
			pos++;
		}
		// Opcode, text and NUL together: a print of AB at offset 0 stops with pos at 4 and gives
		// 5.
		return pos - aioffset + 1;
	}
	return chraiCommandLengthForOpcode(opcode);
}

// Steps command by command, so operand bytes that look like a label are not matched. Without the
// label the answer is 0, the list's start. Only the label or an end command stops the walk.
u32 chraiGoToLabel(const u8 *ailist, u32 aioffset, u8 label)
{
	for (;;) {
		const u16 opcode = s_opcodeAt(ailist, aioffset);
		if (opcode == AI_OPCODE_LABEL && ailist[aioffset + 2] == label) {
			return aioffset;
		}
		if (opcode == AI_OPCODE_END) {
			return 0;
		}
		aioffset += chraiGetCommandLength(ailist, aioffset);
	}
}

u32 chraiGetAilistLength(const u8 *ailist)
{
	if (!ailist) {
		return 0;
	}
	u32 offset = 0;
	for (;;) {
		const u16 opcode = s_opcodeAt(ailist, offset);
		// Added before the test so that the end command counts: a list of just 00 04 has length 2.
		offset += chraiGetCommandLength(ailist, offset);
		if (opcode == AI_OPCODE_END) {
			return offset;
		}
	}
}

// On success length covers the end command and badoffset is where that command starts. On failure
// length stays 0 and badoffset tells where the walk stopped.
s32 chraiCheckList(const u8 *list, u32 available, u32 *length, u32 *badoffset)
{
	*length = 0;
	*badoffset = 0;
	if (!list) {
		return AILIST_NOEND;
	}
	// The walks above trust the list; this one stays inside the bytes it was given and below the longest list.
	const bool capped = available >= AI_LIST_MAX_BYTES;
	const u32 limit = capped ? AI_LIST_MAX_BYTES - 1 : available;
	u32 offset = 0;
	while (offset + 2 <= limit) {
		const u16 opcode = s_opcodeAt(list, offset);
		u32 len;
		*badoffset = offset;
		if (opcode == AI_OPCODE_PRINT) {
			u32 pos = offset + 2;
			while (pos < limit && list[pos] != '\0') {
				pos++;
			}
			if (pos >= limit) {
				return capped && pos < available ? AILIST_TOOLONG : AILIST_PRINT;
			}
			len = pos - offset + 1;
		} else {
			len = chraiCommandLengthForOpcode(opcode);
		}
		// The loop condition keeps offset below limit, so the subtraction cannot wrap. A command
		// that fits the given bytes but crosses the cap is too long, not cut off.
		if (len > limit - offset) {
			return capped && len <= available - offset ? AILIST_TOOLONG : AILIST_OUTSIDE;
		}
		offset += len;
		if (opcode == AI_OPCODE_END) {
			*length = offset;
			return AILIST_OK;
		}
	}
	*badoffset = offset;
	if (capped && offset + 2 <= available) {
		return AILIST_TOOLONG;
	}
	// One byte left over is half an opcode, hence outside; none left means the walk ended on a
	// command boundary without an end command.
	return offset < limit ? AILIST_OUTSIDE : AILIST_NOEND;
}

const char *chraiCheckReason(s32 reason)
{
	switch (reason) {
	case AILIST_OK: return "ok";
	case AILIST_OUTSIDE: return "a command runs past the end of the bytes";
	case AILIST_PRINT: return "a print text has no NUL before the end of the bytes";
	case AILIST_NOEND: return "no end command";
	case AILIST_TOOLONG: return "65,536 bytes or more";
	}
	return "?";
}

u32 chraiValidateList(const u8 *list, u32 available)
{
	u32 length, bad;
	// 0 is free to mean failure because an accepted list holds at least the two-byte end command.
	return chraiCheckList(list, available, &length, &bad) == AILIST_OK ? length : 0;
}

} // extern "C"
