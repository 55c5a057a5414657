#ifndef QV_FORGE_INTERNAL_H
#define QV_FORGE_INTERNAL_H
/* The editor core's tables, shared by the files of port/src/forge only. */
#include "forgecore.h"

struct ForgeCoreTables {
	forge_object objects[FORGE_MAX_OBJECTS];
	u32 selection[FORGE_MAX_SELECTION];
	s32 selection_count;
	forge_prefab prefabs[FORGE_MAX_PREFABS];
	forge_placement_state placement;
	u32 held_uid;
	u32 next_uid;
	forge_logic_node nodes[FORGE_MAX_LOGIC_NODES];
	forge_logic_wire wires[FORGE_MAX_LOGIC_WIRES];
	forge_channel channels[FORGE_MAX_CHANNELS];
	forge_editor_state editor;
	forge_map_settings settings;
	forge_gametype gametype;
	forge_skylight skylight;
	forge_atmosphere atmosphere;
	forge_bot_settings bots;
	forge_boss_state boss;
	forge_objective objectives[FORGE_MAX_OBJECTIVES];
	s32 initialized;
};

extern ForgeCoreTables g_forgeCore;

/* Clears the logic graph's firing state (core initialisation). */
extern "C" void forgeLogicClearAll(void);

#endif

/* A text from a map made fit for a log line: control bytes become '?', cut at 95 bytes. */
struct ForgeLogText {
	char buf[96];
	explicit ForgeLogText(const char *s)
	{
		size_t i = 0;
		for (; s && s[i] && i < sizeof(buf) - 1; i++) {
			unsigned char c = (unsigned char)s[i];
			buf[i] = (c < 0x20 || c == 0x7F) ? '?' : (char)c;
		}
		buf[i] = '\0';
	}
	const char *c_str() const { return buf; }
};
#define FORGE_LT(s) (ForgeLogText(s).c_str())
