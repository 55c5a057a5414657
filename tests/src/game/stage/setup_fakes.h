#ifndef QV_TESTS_SETUP_FAKES_H
#define QV_TESTS_SETUP_FAKES_H
/*
 * Recording fakes for what the stage setup calls of the props, characters,
 * inventory, objectives, match and scenario-graph services. Each records
 * its calls in setupFakes(); object initialisers give the object a prop
 * and a model from fixed pools, so links and placements can be checked.
 * setupFakesReset() clears everything between tests.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/setup.h"
#include "game/weapontypes.h"
#include "lib/model.h"

struct SetupFakeLink {
	s32 type, index, t0, t1, t2, aux0, aux1;
};

struct SetupFakeDoor {
	doorobj *door;
	coord pos, slide, centre;
	Mtxf mtx;
};

struct SetupFakePlace {
	defaultobj *obj;
	coord pos;
	Mtxf mtx;
	bool surface;
};

struct SetupFakes {
	// Controls.
	std::vector<u8> setupBlock;      // what the scenario source compiles (empty: none)
	std::vector<u8> soloBlock;       // the solo setup for the lift overlay (empty: none)
	std::vector<u8> padsFile;        // empty: no pads
	bool graphsActivate = true;
	bool acceptLinks = true;
	std::set<s32> missingModels;     // model numbers without a definition
	std::map<s32, modelrodata_bbox> boxes; // model number -> bounding box
	std::map<s32, mpweapon> locations;     // multiplayer weapon locations
	bool simulants = false;
	std::set<s32> activeParticipants;
	s32 tinyExtras = 0;
	bool canvas = false;

	// Records.
	std::vector<std::string> calls;
	std::vector<SetupFakeLink> links;
	std::vector<SetupFakeDoor> doors;
	std::vector<SetupFakePlace> places;
	std::vector<std::pair<prop *, prop *>> reparents;
	std::vector<defaultobj *> inits;
	std::vector<s32> invInits;
	std::vector<std::pair<weaponobj *, weaponobj *>> duals;
	std::vector<s32> chrAllocs;   // command indexes
	std::vector<s32> bots;        // allocated bot slots
	std::vector<s32> projectileLoads;
	s32 chrSlots = -1;
	u32 forcedBits = 0;
	std::map<s32, chrdata *> chrs;
};

SetupFakes &setupFakes();
void setupFakesReset();
/* The number of recorded calls of a name. */
int setupFakesCount(const std::string &name);

#endif
