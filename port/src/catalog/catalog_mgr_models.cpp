/*
 * The catalog's body and head model definitions, passed through to the
 * body and head managers: a body or head asks its manager, which loads the
 * model from the catalog on first use and keeps it until a reset.
 *
 * Characters fail softly: a body or head whose public model source does not
 * load is a miss (null, one warning per number), not the manager's console
 * fallback, which the model loader refuses by ending the program.
 *
 * A library of its own, linked by the program: test programs that answer
 * these queries with models of their own keep doing so.
 */
#include <atomic>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "catalogmgr.h"
#include "system.h"

namespace {

constexpr s32 SLOTS = 184;
// The queries may come from the boot workers: the once-flags are atomic.
std::atomic<bool> s_BodyMissLogged[SLOTS];
std::atomic<bool> s_HeadMissLogged[SLOTS];

/* Whether the public model source of a body or head loads into a model; a miss is logged once per number. (A
 * bundled entry is retained without a model of its own.) */
bool s_sourceLoads(s32 type, s32 num, const char *id, std::atomic<bool> *logged, const char *word)
{
	if (id && id[0] && catalogLoadTypedAsset(type, id) && catalogGetLoadedModeldef(id)) {
		return true;
	}
	if (num >= 0 && num < SLOTS && !logged[num].exchange(true)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.%s.MISS: catalog_id=\"%s\" %snum=%d has no loadable public model source",
				word, id && id[0] ? id : "(null)", type == ASSET_BODY ? "body" : "head", num);
	}
	return false;
}

} // namespace

extern "C" {

struct modeldef *catalogGetBodyModeldef(s32 bodynum)
{
	if (bodynum < 0 || bodynum >= SLOTS) {
		return nullptr;
	}
	if (!catalogManagerBodyIsModeldefLoaded(bodynum)
			&& !s_sourceLoads(ASSET_BODY, bodynum, catalogBodyIdByBodynum(bodynum), s_BodyMissLogged, "BODY")) {
		return nullptr;
	}
	return catalogManagerGetBodyModeldef(bodynum);
}

struct modeldef *catalogGetHeadModeldef(s32 headnum)
{
	if (headnum < 0 || headnum >= SLOTS) {
		return nullptr;
	}
	if (!catalogManagerHeadIsModeldefLoaded(headnum)
			&& !s_sourceLoads(ASSET_HEAD, headnum, catalogHeadIdByHeadnum(headnum), s_HeadMissLogged, "HEAD")) {
		return nullptr;
	}
	return catalogManagerGetHeadModeldef(headnum);
}

void catalogResetBodyModeldef(s32 bodynum)
{
	catalogManagerResetBodyModeldef(bodynum);
}

void catalogResetHeadModeldef(s32 headnum)
{
	catalogManagerResetHeadModeldef(headnum);
}

/* Heads first, then bodies. */
void catalogResetAllModeldefs(void)
{
	catalogManagerResetAllHeadModeldefs();
	catalogManagerResetAllBodyModeldefs();
}

} // extern "C"
