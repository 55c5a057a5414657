/*
 * AI command lists by number: numbers up to 1024 are the global lists,
 * larger ones the current stage's. Both tables are sorted by id and end with
 * a terminating row; the search is a binary search over the rows up to and
 * including the terminator.
 */
#include "lib/ailist.h"
#include "lib/libsvc.h"

extern "C" u8 *ailistFindById(s32 ailistid)
{
	const ailist *table;
	s32 upper;

	if (ailistid <= 1024) {
		table = g_GlobalAilists;
		upper = g_NumGlobalAilists;
	} else {
		table = g_StageSetup.ailists;
		upper = g_NumLvAilists;
	}
	if (!table) {
		return nullptr;
	}

	s32 lower = 0;
	while (lower <= upper) {
		s32 mid = (lower + upper) / 2;
		if (table[mid].id == ailistid) {
			return table[mid].list;
		}
		if (ailistid < table[mid].id) {
			upper = mid - 1;
		} else {
			lower = mid + 1;
		}
	}
	return nullptr;
}
