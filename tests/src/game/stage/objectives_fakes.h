#ifndef QV_TESTS_OBJECTIVES_FAKES_H
#define QV_TESTS_OBJECTIVES_FAKES_H
/*
 * Recording fakes for what the objectives call: an objective graph that
 * answers as active or inactive with criteria set by the test and records
 * every call, HUD messages, the inventory (props carried by player number),
 * object health, network messages and the difficulty.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/objectivesvc.h"
#include "game/setup.h"

struct ObjectiveFakeCriterion {
	s32 type;
	objective_graph_operand op;
	bool hasType = true, hasOperand = true;
};

struct ObjectiveFakes {
	// Controls.
	bool graphActive = false;
	std::map<s32, std::vector<ObjectiveFakeCriterion>> graph; // objective index -> criteria
	bool graphFlagsRecorded = true;
	u32 graphStageFlags = 0;
	bool evaluateAccepts = true;
	std::set<defaultobj *> unhealthy;
	std::map<s32, std::set<struct prop *>> carried; // player number -> props
	s32 difficulty = 0;
	std::map<s32, std::pair<bool, s32>> padRoomAnswers; // pad -> (graph answers, room that matches)
	struct Screen {
		f32 z, x1, y1, x2, y2;
	};
	std::map<struct prop *, Screen> screen; // props with an on-screen box

	// Records.
	std::vector<std::pair<std::string, s32>> hudmsgs; // text, type
	std::vector<s32> hudPlayers;
	std::vector<std::pair<s32, std::string>> mismatches; // objective, reason
	std::vector<std::pair<std::string, std::string>> phases;
	std::vector<std::pair<s32, s32>> netStatuses;
	std::vector<std::pair<void *, u32>> criterionStatuses;
	std::vector<std::vector<s32>> objectStates; // tag, present, healthy, held
	std::vector<s32> inserted;
	std::vector<s32> evaluates;
	s32 holographTraining = 0;
};

ObjectiveFakes &objectiveFakes();
void objectiveFakesReset();

#endif
