// Names from outside (a player file, a setup, the boss file, the network)
// through the setup dialogs' keyboards and text providers: random player,
// simulant and team names with no newline, no terminator or full fields, and
// random keyboard texts. Every read stays inside its field and every stored
// name keeps a terminator inside its field. Random saved-setup blocks (their
// overviews: name, simulant count, stage, scenario) through the load list and
// its marquee, and setup names through the save keyboard.
#include <initializer_list>
#include <stdint.h>
#include <string.h>

#include "bootsvc.h"
#include "game/bossfile.h"
#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "mpsetups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool init = false;
	if (!init) {
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		init = true;
	}
	mpClearAllParticipants();
	size_t at = 0;
	auto take = [&](void *dst, size_t n) {
		memset(dst, 0, n);
		const size_t k = size - at < n ? size - at : n;
		memcpy(dst, data + at, k);
		at += k;
	};
	take(g_PlayerConfigsArray[0].base.name, sizeof(g_PlayerConfigsArray[0].base.name));
	take(g_BotConfigsArray[0].base.name, sizeof(g_BotConfigsArray[0].base.name));
	take(g_BossFile.teamnames, sizeof(g_BossFile.teamnames));
	char text[MENUKEYBOARD_LEN];
	take(text, sizeof(text));
	text[sizeof(text) - 1] = '\0';
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpAddParticipantAt(MP_MAX_PLAYERS, PARTICIPANT_BOT, 0, -1, 255);
	g_MpPlayerNum = 0;
	g_MpSetup.options = MPOPTION_TEAMSENABLED;

	handlerdata d = {};
	char buf[MENUKEYBOARD_LEN];
	d.keyboard.string = buf;
	menuitem kb(MENUITEMTYPE_KEYBOARD, 0, 0, menuref(), menuref(), mpPlayerNameMenuHandler);
	mpPlayerNameMenuHandler(MENUOP_GETTEXT, &kb, &d);
	memcpy(buf, text, sizeof(buf));
	mpPlayerNameMenuHandler(MENUOP_SETTEXT, &kb, &d);
	if (!memchr(g_PlayerConfigsArray[0].base.name, 0, sizeof(g_PlayerConfigsArray[0].base.name))) {
		__builtin_trap();
	}
	g_Menus[0].scratch.mpsetup.slotindex = size ? data[0] % 8 : 0;
	mpTeamNameMenuHandler(MENUOP_GETTEXT, &kb, &d);
	memcpy(buf, text, sizeof(buf));
	mpTeamNameMenuHandler(MENUOP_SETTEXT, &kb, &d);
	if (!memchr(g_BossFile.teamnames[g_Menus[0].scratch.mpsetup.slotindex], 0, 12)) {
		__builtin_trap();
	}
	for (s32 i = 0; i < 8; i++) {
		menuitem row(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(22024 + i), menuref(), nullptr);
		(void)strlen(mpMenuTextTeamName(&row));
		handlerdata dd = {};
		dd.dropdown.value = (uintptr_t)i;
		menuitem slot(MENUITEMTYPE_DROPDOWN, (u8)(i % 2), 0, menuref(), menuref(), menuhandlerMpTeamSlot);
		(void)strlen((const char *)menuhandlerMpTeamSlot(MENUOP_GETOPTIONTEXT, &slot, &dd));
		// The quick team's players' teams and the network pause's team switch, past the eight teams too.
		for (uintptr_t v : {(uintptr_t)i, (uintptr_t)i + 8}) {
			dd.dropdown.value = v;
			menuitem qt(MENUITEMTYPE_DROPDOWN, (u8)(i % 4), 0, menuref(), menuref(), menuhandlerPlayerTeam);
			(void)strlen((const char *)menuhandlerPlayerTeam(MENUOP_GETOPTIONTEXT, &qt, &dd));
			menuitem net(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(), menuref(), menuhandlerNetTeamSwitch);
			(void)strlen((const char *)menuhandlerNetTeamSwitch(MENUOP_GETOPTIONTEXT, &net, &dd));
		}
	}
	menuitem sim(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(), menuref(), nullptr);
	(void)strlen(mpMenuTextSimulantName(&sim));
	(void)strlen(mpMenuTitleStatsForPlayerName(nullptr));

	// A saved setup's block and the match setup's name from the same bytes.
	g_MpSetupFile.numsetups = 1;
	memset(g_MpSetupFile.setups[0].bytes, 0, MPSETUPFILE_BLOCK_LEN);
	memcpy(g_MpSetupFile.setups[0].bytes, data, size < MPSETUPFILE_BLOCK_LEN ? size : MPSETUPFILE_BLOCK_LEN);
	memcpy(g_MpSetup.name, data, size < sizeof(g_MpSetup.name) ? size : sizeof(g_MpSetup.name));
	g_Menus[0].scratch.mpsetup.slotindex = 0;
	(void)strlen(mpMenuTextMpconfigMarquee(nullptr));
	(void)strlen(mpMenuTextSetupName(nullptr));
	handlerdata ld = {};
	for (s32 i = 0; i < 64; i++) {
		ld.list.value = (uintptr_t)i;
		const char *row = (const char *)mpLoadSettingsMenuHandler(MENUOP_GETOPTIONTEXT, nullptr, &ld);
		(void)strlen(row ? row : "");
	}
	menuitem skb(MENUITEMTYPE_KEYBOARD, 19, 0, menuref(), menuref(), menuhandlerMpSetupName);
	menuhandlerMpSetupName(MENUOP_GETTEXT, &skb, &d);
	if (!memchr(buf, 0, sizeof(buf))) {
		__builtin_trap();
	}
	memcpy(buf, text, sizeof(buf));
	menuhandlerMpSetupName(MENUOP_SETTEXT, &skb, &d);
	if (g_MpSetup.name[17] != '\0') {
		__builtin_trap();
	}
	g_MpSetupFile.numsetups = 0;
	return 0;
}
