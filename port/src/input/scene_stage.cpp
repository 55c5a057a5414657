/*
 * Scene events, the stage-transition half: the clean-ups chosen by a stage
 * change's flags, logged with its reason, before the main loop is asked for
 * the new stage. It calls the main loop, so it is part of the frame library;
 * the events themselves are in scene.cpp.
 */
#include "framesvc.h"
#include "inputsvc.h"
#include "qvmain.h"
#include "scene.h"
#include "system.h"

extern "C" void sceneStageTransitionPrepare(u32 flags, const char *reason)
{
	sysLogPrintf(LOG_NOTE, "TRANSITION.STAGE.PREP reason='%s' flags=0x%02x client_manifest=%u",
		sceneStageTransitionReason(reason), flags, (u32)g_ClientManifest.num_entries);
	if (flags & SCENE_TRANSITION_CLEAR_MANIFEST) {
		manifestClear(&g_ClientManifest);
	}
	if (flags & SCENE_TRANSITION_DISCONNECT) {
		sceneFire(SCENE_EVENT_DISCONNECT, NULL);
	}
	if (flags & SCENE_TRANSITION_RELEASE_MENUS) {
		menupoolReleaseAll();
	}
}

extern "C" void sceneStageChangeTo(s32 stagenum, u32 flags, const char *reason)
{
	sceneStageTransitionPrepare(flags, reason);
	mainChangeToStage(stagenum);
}
