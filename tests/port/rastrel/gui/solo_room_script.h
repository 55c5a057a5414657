#ifndef QV_TESTS_SOLO_ROOM_SCRIPT_H
#define QV_TESTS_SOLO_ROOM_SCRIPT_H
// The way from the main menu into the solo room and through its match setup
// that the program runs take by frame-keyed keys and clicks on the fixed step.
#include "program_run.h"

namespace soloroom {

/* Play and Combat Simulator from the main menu, clicked by their labels: "--main-menu" opens the menu at frame 6 of
 * the hub stage and the first event comes once it has the keys. */
inline programrun::FrameKeyScript openRoom()
{
	programrun::FrameKeyScript s{ 60, "" };
	s.item("##main_menu", "Play", 36).item("##main_menu", "Combat Simulator", 48);
	return s;
}

/* In the open room: three bots, the arena `arenaRows` rows below the one the combo has selected, and a time limit of
 * `minutes`. */
inline void setUpThreeBotMatch(programrun::FrameKeyScript &s, int arenaRows, const char *minutes)
{
	// Each bot counts in the button's label, so each click waits for the one before it to land.
	s.item("##room_interior", "Add Bot  (0 / 31)").item("##room_interior", "Add Bot  (1 / 31)");
	s.item("##room_interior", "Add Bot  (2 / 31)");
	// The arena combo carries no label to click it by: the click on the time slider gives the keyboard its place,
	// two rows up is the arena combo, and Return opens it on its selection.
	s.item("##room_interior", "Time (min)").key("Up", 1, 6).key("Up", 1, 6).key("Return", 1, 12);
	s.key("Down", arenaRows, 4).key("Return", 1, 12);
	// Back down to the time slider: Return turns it into a number field, `minutes` replaces what the click left there.
	s.key("Down", 1, 6).key("Down", 1, 6).key("Return", 1, 12).text(minutes).key("Return", 1, 12);
}

} // namespace soloroom

#endif
