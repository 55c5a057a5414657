#ifndef QV_ASSETCATALOG_BASE_INTERNAL_H
#define QV_ASSETCATALOG_BASE_INTERNAL_H
/* What the base registration steps share (assetcatalog_base*.cpp). */
#include <unordered_set>

#include "assetcatalog.h"

#define CATALOG_PINNED_REFS 2147483647

/* category, bundled and enabled of every base entry. */
void catalogBaseFill(asset_entry *e, const char *category);
/* Loaded and held for the whole run: base data are served on demand. */
void catalogBasePin(asset_entry *e);
/* The error line of a failed registration; the steps go on. */
void catalogBaseLogFailed(const char *kind, const char *id);
/*
 * The entry's member inside its typed archive under the data folder
 * ("data/ntsc-final/<dir>/<id slug><ext>::<member>") into field; 1 when it fit.
 */
s32 catalogBaseMemberPath(const asset_entry *e, const char *dir, const char *ext, const char *member, char *field,
		size_t fieldSize);

/*
 * ROM file numbers that already have an ASSET_MODEL source, for the steps
 * that skip files an earlier registration bound: one pool scan up front,
 * then each registration adds its number.
 */
struct CatalogModelFiles {
	std::unordered_set<s32> bound;
	CatalogModelFiles();
	bool has(s32 filenum) const;
};

#endif
