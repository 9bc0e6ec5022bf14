// The self-drawn vertical fader of the mixer panel, class "CustSliderCtrl": a
// track with eleven ticks, a thumb dragged with the left button, and the
// position (0 at the bottom, 100 at the top) as a number above the track. A
// press on the track beside the thumb moves it a page (10) toward the press.
// With the focus it takes keys as a trackbar does: Up and Right 1 up, Down
// and Left 1 down, Page Up and Page Down a page, Home the top (100) and End
// the bottom (0); the focus is shown as a dotted frame round the track. It
// notifies nobody; its owner asks for the position with CSLM_GETPOS. In high
// contrast it draws in the system's colours (system_contrast.h) and takes
// them again at WM_SYSCOLORCHANGE.
#ifndef QUENDREL_CONTROLS_CUST_SLIDER_H
#define QUENDREL_CONTROLS_CUST_SLIDER_H

#include <windows.h>

constexpr char kCustSliderClassName[] = "CustSliderCtrl";

// wParam and lParam ignored. Returns the position, Min to Max.
constexpr UINT CSLM_GETPOS = 19024;

// Frames of the thumb, darkest outside.
constexpr int kSliderFrameCount = 3;
// What Page Up, Page Down and a press on the track move the thumb by.
constexpr int kSliderPage = 10;

// One per slider, in extra word 0; made at WM_NCCREATE, freed at WM_NCDESTROY.
typedef struct CustSliderData {
  COLORREF DisabledTextColor;                         // number while disabled
  COLORREF TextColor;                                 // number while enabled: COLOR_WINDOWTEXT
  COLORREF DisabledBackColor;                         // background while disabled
  COLORREF BackColor;                                 // background while enabled
  HPEN TrackPen;                                      // the track line, 2 pixels, black
  HPEN TickPen;                                       // the ticks, 1 pixel, black
  HBRUSH DisabledThumbBrush;                          // thumb face while disabled
  HBRUSH ThumbBrush;                                  // thumb face while enabled
  COLORREF DisabledFrameColor[kSliderFrameCount];     // outer, middle, inner while disabled
  COLORREF FrameColor[kSliderFrameCount];             // outer, middle, inner while enabled
  HPEN DisabledFramePen[kSliderFrameCount];           // one pen of each DisabledFrameColor
  HPEN FramePen[kSliderFrameCount];                   // one pen of each FrameColor
  HFONT Font;                                         // font of the number, not owned
  int TextHeight;                                     // height of the number's strip, measured at creation
  HWND Window;                                        // the slider itself
  int Dpi;                                            // the slider's dpi, read at creation and at a dpi change
  int TextDpi;                                        // the screen's dpi when TextHeight was measured
  int Pos;                                            // current position, 100 at creation
  int Min;                                            // position at the bottom of the track, 0
  int Max;                                            // position at the top of the track, 100
  int Dragging;                                       // nonzero while the thumb is dragged
  int FocusShown;                                     // nonzero: has the focus and shows it
} CustSliderData;

// Registers kCustSliderClassName: style 0, arrow cursor, no background brush,
// 4 window extra bytes. The class atom, 0 on failure.
ATOM RegisterCustSliderCtrl(HINSTANCE instance);
// A visible child slider at (x, y) of the parent's client area, showing 100.
// On failure tells the user in an "Error" box and returns null.
HWND CreateCustSliderCtrl(HINSTANCE instance, HWND parent, int id, int x, int y, int width,
                          int height);
LRESULT CALLBACK CustSliderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The slider's track and thumb in the given client rectangle.
RECT CustSliderTrackRect(const CustSliderData *data, const RECT *client);
RECT CustSliderThumbRect(const CustSliderData *data, const RECT *client);
// The dotted frame that shows the focus: round the track and the thumb's
// whole travel, clear of the number.
RECT CustSliderFocusRect(const CustSliderData *data, const RECT *client);
// Paints the whole slider into dc, laid out in client, in the disabled look
// when disabled is nonzero, with the focus frame when FocusShown is set.
void PaintCustSlider(const CustSliderData *data, HDC dc, const RECT *client, int disabled);

#endif
