/*
 * The head model every player's head bob plays on. It is game data the
 * player's ROM does not hand to the import, so the program installs the
 * project's own placeholder (built here, copied from nothing): a root that
 * takes the animation's root part (the head node, matrix 0, so the walk and
 * run cycles' root motion becomes the head's displacement) and a body node
 * 100 units below it (matrix 1). Its skeleton maps no parts of its own: the
 * head cycles drive the root alone. Tests install their own models in
 * g_PlayerModeldef.
 */
#include "game/bmove.h"
#include "lib/anim.h"
#include "lib/model.h"

namespace {

// Placeholder values: the body node 1000 stored units (100 at the head's scale of 0.1) below the head.
skeleton s_HeadSkel = {0, 0, nullptr};
modelrodata s_RootRo;
modelrodata s_BodyRo;
modelnode s_Root;
modelnode s_Body;
modeldef s_HeadDef;

modeldef *s_buildPlaceholder()
{
	s_RootRo.chrinfo.animpart = 0;
	s_RootRo.chrinfo.mtxindex = 0;
	s_BodyRo.position.pos = {{{0, -1000, 0}}};
	s_BodyRo.position.part = 1;
	s_BodyRo.position.mtxindexes[0] = 1;
	s_BodyRo.position.mtxindexes[1] = -1;
	s_BodyRo.position.mtxindexes[2] = -1;

	s_Root.type = MODELNODETYPE_CHRINFO;
	s_Root.rodata = &s_RootRo;
	s_Root.child = &s_Body;
	s_Body.type = MODELNODETYPE_POSITION;
	s_Body.rodata = &s_BodyRo;
	s_Body.parent = &s_Root;

	s_HeadDef.rootnode = &s_Root;
	s_HeadDef.skel = &s_HeadSkel;
	s_HeadDef.nummatrices = 2;
	s_HeadDef.scale = 1;
	modelAllocateRwData(&s_HeadDef);
	return &s_HeadDef;
}

} // namespace

extern "C" {
struct modeldef *g_PlayerModeldef = s_buildPlaceholder();
}
