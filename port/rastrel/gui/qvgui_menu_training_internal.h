#ifndef QV_QVGUI_MENU_TRAINING_INTERNAL_H
#define QV_QVGUI_MENU_TRAINING_INTERNAL_H
/* What the training stage's screens share: the window frame, the footer, the label rows, the list step and the
 * model preview box (qvgui_menu_training.cpp), and the render functions the registration binds. */
#include "game/menu.h"
#include "types.h"

struct menudialog;
struct menu;

extern "C" {

/* The training screens' state, for tests. */
struct QvguiTrainingState {
	s32 htSelectedSlot;
	s32 htNeedsInit;
	s32 dtCursor, bioCursor, hangarCursor, frWeaponCursor;
	f32 idleAngle;
};
void qvguiTrainingGetState(QvguiTrainingState *out);
/* Back to the start of a run: cursors out of range, angle 0, registration forgotten. */
void qvguiTrainingResetForTests(void);

void qvguiMenuTrainingRegister(void);

s32 renderHtList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderHtDetails(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderHtCompleted(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderHtFailed(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderDtList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderDtDetails(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderDtCompleted(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderDtFailed(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

/* The firing range (qvgui_menu_firingrange.cpp). */
s32 renderFrWeaponList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderFrDifficulty(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderFrTrainingInfoPreGame(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderFrTrainingInfoInGame(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderFrCompleted(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderFrFailed(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
/* Three rating circles from (x, y): filled bronze, silver, gold below the rating. */
void frDrawScoreStars(f32 x, f32 y, s32 rating);
/* Sets the range's difficulty and opens the information before the session. */
void frDifficultyOpenPreGame(s32 difficulty);
s32 qvguiFrWeaponCursorForTests(void);
void qvguiFrResetForTests(void);

/* The information and hangar terminals (qvgui_menu_info.cpp). */
s32 renderBioList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderBioProfile(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderBioText(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderHangarList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderHangarLocationDetails(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderHangarVehicleDetails(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderHangarVehicleHolograph(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderNowSafe(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
/* The hangar title: the full name up to its first '|', stripped of trailing line breaks. */
void qvguiHangarTitle(const char *fullName, const char *fallback, char *out, u32 cap);
void qvguiInfoResetForTests(void);
s32 qvguiInfoBioCursorForTests(void);
s32 qvguiInfoHangarCursorForTests(void);
}

// [SECTION] shared frame and widgets (C++ only)

#define TRAINING_FOOTER_H 75.0f
#define TRAINING_BAND_H 39.0f

/* The rectangle of the training window being drawn. */
struct TrainingWin {
	f32 x, y, w, h, band;
	bool appearing;
};

/* Places and begins the window; true when it is drawn. The caller ends the window in both cases. */
bool beginTrainingWindow(const char *id, const char *title, struct menudialog *dialog, struct menu *menu,
	TrainingWin *out);
/* The menu's Cancel and Accept presses, for the menu's current dialog only (the ones under it are drawn too). */
bool backPressed(void);
bool trainingAcceptPressed(void);
/* Copies text cut to cap - 1 characters, without trailing line feeds and carriage returns. */
void stripNewline(const char *text, char *out, u32 cap);
/* Steps cursor on Down and Up (repeat) within count rows with menu sound 10; true when it moved. */
bool listHandleKeyboardNav(s32 *cursor, s32 count);
/* A label and its value at x = 225; nothing when either is absent. */
void renderLabelRow(const char *label, const char *value);
/* The height of a training list child: the dialog less the title band, the footer and the margins. */
f32 trainingListHeight(const TrainingWin &w);
/* Moves the cursor to the footer and draws its separator; returns the inner width. */
f32 trainingFooterBegin(const TrainingWin &w);
/* Sets the cursor x so that a block of total width is centred in the window. */
void trainingCentreX(const TrainingWin &w, f32 total);
/* Text cut to fit and stripped, centred horizontally in the window, in col. */
void trainingCentredText(const TrainingWin &w, const char *text, u32 col);
void requestSourcePreview(s32 kind, s32 assetType, const char *catalogId, s32 filenum);
void drawSourcePreview(s32 kind, s32 assetType, const char *catalogId, s32 filenum, const char *label, f32 x, f32 y,
	f32 w, f32 h);

#endif
