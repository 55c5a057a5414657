#ifndef QV_TESTS_TRAINING_RANGE_FIXTURE_H
#define QV_TESTS_TRAINING_RANGE_FIXTURE_H
/*
 * The firing range over a player in room 10 of the training stage and 18
 * target objects of its own. What a session asks of the guns, the sounds, the
 * object store, the rooms, the menus and the file manager is recorded by
 * link-time wraps (training_range_fixture.cpp); pads sit 10 units apart on x.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "firingrange_segment.h"
#include "game/guntypes.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/training.h"

extern "C" struct menudialogdef g_FrCompletedMenuDialog;
extern "C" struct menudialogdef g_FrFailedMenuDialog;

/* A text drawn by the HUD: its left and top, text and colours. */
struct frtext {
	s32 x, y;
	std::string text;
	u32 colour, edge;
	bool small;
};

struct frrecord {
	std::vector<std::string> calls;
	std::vector<menudialogdef *> pushed;
	std::vector<std::string> hudmsgs;
	std::map<s32, s32> reserved; // ammunition type -> count
	std::vector<s16> roomprops;
	s32 saves = 0;
	s32 explosions = 0;
	s32 sounds = 0;
	s32 stops = 0;
	s32 equipped = -1;
	bool hasweapon = true;
	std::vector<frtext> texts;
	std::vector<defaultobj *> freed;
	s32 viewleft = 0, viewtop = 0, viewwidth = 320;
};

extern frrecord g_FrRec;

/* The lines python3 prints for a table of tests/fixtures/firingrange_ref.py. */
std::vector<std::string> frReference(const std::string &table);

class FiringRange : public ::testing::Test {
public:
	defaultobj *findTag(s32 tag);

protected:
	player m_player = {};
	prop m_playerprop = {};
	prop m_targetprops[FR_NUM_TARGETS] = {};
	defaultobj m_targetobjs[FR_NUM_TARGETS] = {};
	defaultobj m_terminal = {};
	prop m_world[4] = {};
	weaponobj m_weapons[4] = {};
	prop *m_savedprops = nullptr;
	s32 m_savedmaxprops = 0;

	void SetUp() override;
	void TearDown() override;

	/* Loads the segment and picks the weapon's slot (marking it found). */
	void load(const frseg::Segment &seg);
	void selectWeapon(s32 weapon);
	/* Starts a session with the selected weapon. */
	void begin();
	void tick(s32 frames = 1);
	/* Runs the countdown out without a shot. */
	void skipCountdown();
};

#endif
