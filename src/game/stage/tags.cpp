/*
 * Tags give setup objects stable numbers. The setup pushes every tag
 * command onto the front of a list while it walks the stream; once the
 * objects exist, `tagsReset` builds the table by number, in which the tag
 * inserted first wins when a number is used twice.
 */
#include <string.h>

#include "game/objectives.h"
#include "game/objectivesvc.h"
#include "lib/memp.h"

extern "C" {

tag *g_TagsLinkedList;
tag **g_TagPtrs;
s32 g_NumTags;

void tagInsert(tag *t)
{
	t->next = g_TagsLinkedList;
	g_TagsLinkedList = t;
}

void tagsReset(void)
{
	s32 highest = -1;
	for (tag *t = g_TagsLinkedList; t; t = t->next) {
		if (t->tagnum > highest) {
			highest = t->tagnum;
		}
	}
	g_NumTags = highest + 1;
	g_TagPtrs = nullptr;
	if (g_NumTags > 0) {
		const u32 bytes = ((u32)g_NumTags * (u32)sizeof(tag *) + 15u) & ~15u;
		g_TagPtrs = (tag **)mempAlloc(bytes, MEMPOOL_STAGE);
		if (!g_TagPtrs) {
			g_NumTags = 0;
		} else {
			memset(g_TagPtrs, 0, bytes);
			// The list runs newest first, so later (older) entries overwrite: the first inserted wins.
			for (tag *t = g_TagsLinkedList; t; t = t->next) {
				g_TagPtrs[t->tagnum] = t;
			}
		}
	}
	objectiveSeedGraphObjectStates();
}

tag *tagFindById(s32 tag_id)
{
	if (tag_id < 0 || tag_id >= g_NumTags || !g_TagPtrs) {
		return nullptr;
	}
	return g_TagPtrs[tag_id];
}

defaultobj *objFindByTagId(s32 tag_id)
{
	tag *t = tagFindById(tag_id);
	if (!t || !t->obj || !(t->obj->hidden & OBJHFLAG_TAGGED)) {
		return nullptr;
	}
	return t->obj;
}

s32 objGetTagNum(defaultobj *obj)
{
	if (!obj || !(obj->hidden & OBJHFLAG_TAGGED)) {
		return -1;
	}
	for (tag *t = g_TagsLinkedList; t; t = t->next) {
		if (t->obj == obj) {
			return t->tagnum;
		}
	}
	return -1;
}

} // extern "C"
