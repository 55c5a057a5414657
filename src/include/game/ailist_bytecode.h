#ifndef QV_GAME_AILIST_BYTECODE_H
#define QV_GAME_AILIST_BYTECODE_H
/*
 * The AI list byte-code shared by the interpreter, the stage loader and the
 * scenario compilers: command lengths, the label search, the list length
 * and a bounded walk that checks a list from an untrusted source.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AI_OPCODE_COUNT 481
#define AI_OPCODE_LABEL 0x0002
#define AI_OPCODE_END 0x0004
#define AI_OPCODE_PRINT 0x00b5
/* No list is this long (offsets are 16-bit): a walk that reaches it has lost its end command. */
#define AI_LIST_MAX_BYTES 65536u

/* The table length of an opcode: 0 for the print command, 1 for an empty slot or an opcode above 480. */
u32 chraiCommandLengthForOpcode(u16 opcode);
/* 1 when the opcode names a command of the table (print included), 0 for empty slots and opcodes above 480. */
s32 chraiOpcodeIsCommand(u16 opcode);
/* The length of the command at aioffset (a print's text read up to its NUL). */
u32 chraiGetCommandLength(const u8 *ailist, u32 aioffset);
/* The offset of the first label command with that number from aioffset on, or 0 when the end command comes first. */
u32 chraiGoToLabel(const u8 *ailist, u32 aioffset, u8 label);
/* The list's length, end command included; 0 for a null list. */
u32 chraiGetAilistLength(const u8 *ailist);
/* The length of the list in its first available bytes, end command included; 0 when the walk leaves the bytes,
 * a print lacks its NUL, the end is missing or 65,536 bytes are reached. */
u32 chraiValidateList(const u8 *list, u32 available);

#ifdef __cplusplus
}
#endif

#endif
