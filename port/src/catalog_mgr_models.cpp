/*
 * The catalog's body and head model definitions, passed through to the
 * body and head managers: a body or head asks its manager, which loads the
 * model from the catalog on first use and keeps it until a reset.
 *
 * A library of its own, linked by the program: test programs that answer
 * these queries with models of their own keep doing so.
 */
#include "assetcatalog_svc.h"
#include "catalogmgr.h"

extern "C" {

struct modeldef *catalogGetBodyModeldef(s32 bodynum)
{
	return catalogManagerGetBodyModeldef(bodynum);
}

struct modeldef *catalogGetHeadModeldef(s32 headnum)
{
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
