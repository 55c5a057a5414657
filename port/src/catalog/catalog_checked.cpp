/* Checked access: how an index stands against a table, and the catalog health rule. */
#include "catalogmgr.h"

extern "C" {

s32 catalogCheckedValidateIndex(s32 index, s32 count)
{
	return index < 0 || index >= count ? CATALOG_CHECKED_OOB : CATALOG_CHECKED_OK;
}

s32 catalogCheckedValidateSlot(s32 index, s32 count, s32 sentinel)
{
	if (catalogCheckedValidateIndex(index, count) != CATALOG_CHECKED_OK) {
		return CATALOG_CHECKED_OOB;
	}
	return sentinel == 0 ? CATALOG_CHECKED_UNPOPULATED : CATALOG_CHECKED_OK;
}

s32 catalogHealthShouldFatal(s32 failure, s32 enforce)
{
	return failure && enforce ? 1 : 0;
}

} // extern "C"
