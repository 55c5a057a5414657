#ifndef QV_TESTS_CATALOG_SVC_FAKE_H
#define QV_TESTS_CATALOG_SVC_FAKE_H
/*
 * The catalog tests' own forms of the services the catalog calls of
 * subsystems not built yet (assetcatalog_svc.h): strong definitions that
 * take the place of the weak stand-ins, driven by this state. reset() gives
 * the stand-ins' neutral answers.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "lib/anim.h"

struct CatalogFake {
	// session catalog
	std::map<u16, const asset_entry *> local;
	std::map<u16, session_catalog_entry_t> rows;
	// unlocks
	std::set<s32> unlocked;
	// manager records (present when set)
	std::map<s32, body_data_t> bodies;
	std::map<s32, head_data_t> heads;
	std::vector<s32> bodyResets, headResets;
	// compiler
	s32 compileResult = 1;
	s32 modeldefResult = 1;
	s32 colmeshResult = 1;
	s32 colmeshTris = 4;
	s32 clipResult = 1;
	u32 clipSize = 64;
	animtableentry clipRow = {};
	std::vector<std::string> compiled; // source paths handed to the compiler
	s32 liveModeldefs = 0;
	s32 liveClips = 0;
	// game model loader
	s32 loaderModeldefs = 0;
	// graph runtimes
	s32 graphResult = 0;
	std::vector<std::string> graphCalls;
	// mods
	std::string virtualTrack;

	void reset() { *this = CatalogFake(); }
};

extern CatalogFake g_Fake;

#endif
