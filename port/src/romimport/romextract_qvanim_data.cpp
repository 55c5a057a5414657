/*
 * The authored weapon animation lists, g_AnimData: the project's own
 * placeholder table (PLACEHOLDER DATA, copied from nothing). It keeps the
 * shape the exporter and the loaders rely on - 110 lists with unique names,
 * each ending with "end" - and uses every command type, so an export of
 * it exercises every command format. Real lists replace these rows.
 */
#include "romextract_qvanim.h"

// Supplies the default table behind g_AnimData: four short command lists, shared in turn by 110
// named rows. The exporter reads a row's name for the archive id and walks its commands up to
// "end". Commands that point to another list hold its address, which the exporter turns back into
// a name by searching this same table, so a list that is referred to must also appear in a row. GC
// fills one command in field order; its casts let the last operand be either a number or the
// address of a list.
#define GC(type, b1, h2, op) { (u8)(type), (u8)(b1), (u16)(h2), (intptr_t)(op) }

namespace {

/* The list others include or pick from. */
const guncmd s_idle[] = {
	GC(1, 0, 1, 0),
	GC(4, 0, 0, 10),
	GC(2, 0, 1, 0),
	GC(0, 0, 0, 0),
};

// Six commands with "end". The sound operand 0x8001 goes to the catalog as 32769 to be turned into
// an id. The type 3 command has slot 0, so its export shows the trigger and no slot.
const guncmd s_fire[] = {
	GC(1, 0, 2, 1),
	GC(5, 0, 0, 0x8001),
	GC(4, 0, 0, 4),
	GC(2, 0, 2, 0),
	GC(3, 0, 0, 0),
	GC(0, 0, 0, 0),
};

// Covers the packed operands. The first command is exported with direction 1 and speed 100, the
// type 8 command with dont_loop 0 and goto_trigger 1. The type 3 command has slot 1 here, so this
// time the slot is printed.
const guncmd s_reload[] = {
	GC(10, 0, 3, (1 << 16) | 100),
	GC(11, 0, 1, 200),
	GC(4, 0, 2, 30),
	GC(3, 0, 1, 0),
	GC(8, 0, 1, (0 << 16) | 1),
	GC(0, 0, 0, 0),
};

// The list with references, so s_idle and s_fire must be declared above it. The include carries
// its slot (1) in the second field, not the third. Exported, it names
// "base:invanim_placeholder_000", and the random pick names "base:invanim_placeholder_001" with
// weight 50: the first rows that use those arrays.
const guncmd s_swap[] = {
	GC(6, 1, 0, s_idle),
	GC(7, 0, 50, s_fire),
	GC(9, 0, 1, 0),
	GC(0, 0, 0, 0),
};

// Row i uses list i % 4 in the order idle, fire, reload, swap, so row 109 ends on s_fire. The
// names must stay unique, since each one becomes an archive file name, while the command arrays
// may repeat. With the size fixed at 110, an extra row does not compile, and a missing one becomes
// a row with a null name that the exporter skips.
const animdata_record_t s_placeholderLists[110] = {
	{ "invanim_placeholder_000", s_idle },
	{ "invanim_placeholder_001", s_fire },
	{ "invanim_placeholder_002", s_reload },
	{ "invanim_placeholder_003", s_swap },
	{ "invanim_placeholder_004", s_idle },
	{ "invanim_placeholder_005", s_fire },
	{ "invanim_placeholder_006", s_reload },
	{ "invanim_placeholder_007", s_swap },
	{ "invanim_placeholder_008", s_idle },
	{ "invanim_placeholder_009", s_fire },
	{ "invanim_placeholder_010", s_reload },
	{ "invanim_placeholder_011", s_swap },
	{ "invanim_placeholder_012", s_idle },
	{ "invanim_placeholder_013", s_fire },
	{ "invanim_placeholder_014", s_reload },
	{ "invanim_placeholder_015", s_swap },
	{ "invanim_placeholder_016", s_idle },
	{ "invanim_placeholder_017", s_fire },
	{ "invanim_placeholder_018", s_reload },
	{ "invanim_placeholder_019", s_swap },
	{ "invanim_placeholder_020", s_idle },
	{ "invanim_placeholder_021", s_fire },
	{ "invanim_placeholder_022", s_reload },
	{ "invanim_placeholder_023", s_swap },
	{ "invanim_placeholder_024", s_idle },
	{ "invanim_placeholder_025", s_fire },
	{ "invanim_placeholder_026", s_reload },
	{ "invanim_placeholder_027", s_swap },
	{ "invanim_placeholder_028", s_idle },
	{ "invanim_placeholder_029", s_fire },
	{ "invanim_placeholder_030", s_reload },
	{ "invanim_placeholder_031", s_swap },
	{ "invanim_placeholder_032", s_idle },
	{ "invanim_placeholder_033", s_fire },
	{ "invanim_placeholder_034", s_reload },
	{ "invanim_placeholder_035", s_swap },
	{ "invanim_placeholder_036", s_idle },
	{ "invanim_placeholder_037", s_fire },
	{ "invanim_placeholder_038", s_reload },
	{ "invanim_placeholder_039", s_swap },
	{ "invanim_placeholder_040", s_idle },
	{ "invanim_placeholder_041", s_fire },
	{ "invanim_placeholder_042", s_reload },
	{ "invanim_placeholder_043", s_swap },
	{ "invanim_placeholder_044", s_idle },
	{ "invanim_placeholder_045", s_fire },
	{ "invanim_placeholder_046", s_reload },
	{ "invanim_placeholder_047", s_swap },
	{ "invanim_placeholder_048", s_idle },
	{ "invanim_placeholder_049", s_fire },
	{ "invanim_placeholder_050", s_reload },
	{ "invanim_placeholder_051", s_swap },
	{ "invanim_placeholder_052", s_idle },
	{ "invanim_placeholder_053", s_fire },
	{ "invanim_placeholder_054", s_reload },
	{ "invanim_placeholder_055", s_swap },
	{ "invanim_placeholder_056", s_idle },
	{ "invanim_placeholder_057", s_fire },
	{ "invanim_placeholder_058", s_reload },
	{ "invanim_placeholder_059", s_swap },
	{ "invanim_placeholder_060", s_idle },
	{ "invanim_placeholder_061", s_fire },
	{ "invanim_placeholder_062", s_reload },
	{ "invanim_placeholder_063", s_swap },
	{ "invanim_placeholder_064", s_idle },
	{ "invanim_placeholder_065", s_fire },
	{ "invanim_placeholder_066", s_reload },
	{ "invanim_placeholder_067", s_swap },
	{ "invanim_placeholder_068", s_idle },
	{ "invanim_placeholder_069", s_fire },
	{ "invanim_placeholder_070", s_reload },
	{ "invanim_placeholder_071", s_swap },
	{ "invanim_placeholder_072", s_idle },
	{ "invanim_placeholder_073", s_fire },
	{ "invanim_placeholder_074", s_reload },
	{ "invanim_placeholder_075", s_swap },
	{ "invanim_placeholder_076", s_idle },
	{ "invanim_placeholder_077", s_fire },
	{ "invanim_placeholder_078", s_reload },
	{ "invanim_placeholder_079", s_swap },
	{ "invanim_placeholder_080", s_idle },
	{ "invanim_placeholder_081", s_fire },
	{ "invanim_placeholder_082", s_reload },
	{ "invanim_placeholder_083", s_swap },
	{ "invanim_placeholder_084", s_idle },
	{ "invanim_placeholder_085", s_fire },
	{ "invanim_placeholder_086", s_reload },
	{ "invanim_placeholder_087", s_swap },
	{ "invanim_placeholder_088", s_idle },
	{ "invanim_placeholder_089", s_fire },
	{ "invanim_placeholder_090", s_reload },
	{ "invanim_placeholder_091", s_swap },
	{ "invanim_placeholder_092", s_idle },
	{ "invanim_placeholder_093", s_fire },
	{ "invanim_placeholder_094", s_reload },
	{ "invanim_placeholder_095", s_swap },
	{ "invanim_placeholder_096", s_idle },
	{ "invanim_placeholder_097", s_fire },
	{ "invanim_placeholder_098", s_reload },
	{ "invanim_placeholder_099", s_swap },
	{ "invanim_placeholder_100", s_idle },
	{ "invanim_placeholder_101", s_fire },
	{ "invanim_placeholder_102", s_reload },
	{ "invanim_placeholder_103", s_swap },
	{ "invanim_placeholder_104", s_idle },
	{ "invanim_placeholder_105", s_fire },
	{ "invanim_placeholder_106", s_reload },
	{ "invanim_placeholder_107", s_swap },
	{ "invanim_placeholder_108", s_idle },
	{ "invanim_placeholder_109", s_fire },
};

} // namespace

// The pointer itself is not const, so it can be aimed at another table; g_AnimDataCount must then
// be set to match, because lookups and exports trust it as the bound. Both stand outside the
// unnamed namespace so that other sources can link to them.
const animdata_record_t *g_AnimData = s_placeholderLists;
// Must equal the number of rows in s_placeholderLists. A smaller value would hide the last rows
// from export and from name lookup; a larger one gains nothing, as the exporter stops at
// QVANIM_LIST_COUNT.
s32 g_AnimDataCount = 110;
