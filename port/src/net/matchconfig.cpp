/* The match configuration and the received-mod installer (networking is
 * not built yet: defaults and slots only; nothing installs). */
#include "launchsvc.h"

#include <stdio.h>
#include <string.h>

#include "standin.h"

matchconfig g_MatchConfig;

void matchConfigInit(void)
{
	STANDIN();
	memset(&g_MatchConfig, 0, sizeof(g_MatchConfig));
	snprintf(g_MatchConfig.scenario_id, sizeof(g_MatchConfig.scenario_id), "base:combat");
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "base:arena_mp_complex");
	g_MatchConfig.timelimit = 60;
	g_MatchConfig.scorelimit = 9;
	g_MatchConfig.teamscorelimit = 400;
	g_MatchConfig.slots[0].used = 1;
}

s32 matchConfigAddBot(s32 bottype, s32 difficulty, const char *body_id, const char *head_id, const char *name)
{
	STANDIN();
	for (s32 i = 0; i < MATCHCONFIG_MAX_SLOTS; i++) {
		matchslot *s = &g_MatchConfig.slots[i];
		if (!s->used) {
			memset(s, 0, sizeof(*s));
			s->used = 1;
			s->isbot = 1;
			s->bottype = bottype;
			s->botdifficulty = difficulty;
			snprintf(s->body_id, sizeof(s->body_id), "%s", body_id ? body_id : "");
			snprintf(s->head_id, sizeof(s->head_id), "%s", head_id ? head_id : "");
			snprintf(s->name, sizeof(s->name), "%s", name ? name : "");
			s->bodynum = -1;
			s->headnum = -1;
			return i;
		}
	}
	return -1;
}

s32 fileTransferDebugInstallReceivedModForSmoke(const char *path, s32 accept)
{
	STANDIN();
	(void)path;
	(void)accept;
	return -1;
}
