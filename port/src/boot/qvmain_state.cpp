/*
 * The main loop's state that start-up sets before the loop runs (the first
 * stage) and that drivers of the core library read. The loop itself
 * (qvmain.cpp) lives in the frame library, above the engine and the
 * renderer.
 */
#include "qvmain.h"

extern "C" {

s32 g_StageNum = STAGE_TITLE;
s32 g_MainChangeToStageNum = -1;
s32 g_MainGameLogicEnabled;
s32 g_MainIsEndscreen;
s32 g_MainIsBooting = 1;
s32 g_MainMemaHeapSize = 307200;
s32 g_DoBootPakMenu;

}
