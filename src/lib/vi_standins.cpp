/*
 * Least forms of the camera, player-option and z-buffer services that the
 * video interface calls (declared in lib/visvc.h). The camera keeps what it
 * is told, so the view state can be followed before the player subsystem
 * exists; the z buffer writes nothing.
 */
#include "lib/visvc.h"

#include "lib/mtx.h"
#include "standin.h"

namespace {

Mtxf s_WorldToScreen;
bool s_WorldToScreenSet;

} // namespace

extern "C" void camSetScreenSize(f32 width, f32 height)
{
	STANDIN();
	(void)width;
	(void)height;
}

extern "C" void camSetScreenPosition(f32 left, f32 top)
{
	STANDIN();
	(void)left;
	(void)top;
}

extern "C" void camSetPerspective(f32 near, f32 fovy, f32 aspect)
{
	STANDIN();
	(void)near;
	(void)fovy;
	(void)aspect;
}

extern "C" void camSetScale(void)
{
	STANDIN();
}

extern "C" Mtxf *camGetWorldToScreenMtxf(void)
{
	STANDIN();
	if (!s_WorldToScreenSet) {
		mtx4LoadIdentity(&s_WorldToScreen);
		s_WorldToScreenSet = true;
	}
	return &s_WorldToScreen;
}

extern "C" void camSetPerspectiveMtxL(Mtx *mtx)
{
	STANDIN();
	(void)mtx;
}

extern "C" void camSetMtxF1754(Mtxf *mtx)
{
	STANDIN();
	(void)mtx;
}

extern "C" s32 playerHasSharedViewport(void)
{
	STANDIN();
	return 0;
}

extern "C" u8 optionsGetScreenSplit(void)
{
	STANDIN();
	return 0;
}

extern "C" Gfx *zbufConfigureRdp(Gfx *gdl)
{
	STANDIN();
	return gdl;
}

extern "C" Gfx *zbufClear(Gfx *gdl)
{
	// The renderer flushes and clears its depth buffer on this one command.
	gdl->words.w0 = 0x44000000;
	gdl->words.w1 = 0;
	return gdl + 1;
}
