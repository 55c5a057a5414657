#ifndef QV_GAME_PROPOBJ_PUSH_LOCAL_H
#define QV_GAME_PROPOBJ_PUSH_LOCAL_H
/*
 * What the pushes (propobj_push.cpp) and the slide they start
 * (propobj_slide.cpp) share.
 */
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The contact with the last collision edge: where the line of motion the collision test saved meets it, else
 * where the line from `from` along (dirx, dirz) meets it; `from` when the lines are parallel. */
coord objGetEdgeContact(const coord *from, f32 dirx, f32 dirz);
/* On the server, the prop-move message of a sliding object (no rotation). */
void objSendSlideMove(defaultobj *obj);

#ifdef __cplusplus
}
#endif

#endif
