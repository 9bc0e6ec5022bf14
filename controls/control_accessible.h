// What a screen reader learns of a self-drawn window: its accessible object
// (MSAA, IAccessible), answered to WM_GETOBJECT for OBJID_CLIENT. The object
// stands over the system's own proxy of the window's client area
// (CreateStdAccessibleObject), which keeps the place, the parent, the
// navigation and the hit tests, and answers the name, role, value and state
// itself from what the window's class describes of it at each question, so
// that it is never out of date. A window has one object, made at its first
// WM_GETOBJECT and cut off from the window at WM_NCDESTROY
// (ReleaseAccessible): a reader that still holds it is then told the object
// is gone.
//
// The name comes from the owner, which knows the label (SetAccessibleName:
// "Fader 3"), as the window text of a fader or spinner is its value. Names
// and values are UTF-8 here and wide at the system's edge.
//
// The thread that makes the windows must have COM (CoInitializeEx) for the
// object to reach a reader in another process; without it, WM_GETOBJECT is
// answered as the default procedure does.
#ifndef QUENDREL_CONTROLS_CONTROL_ACCESSIBLE_H
#define QUENDREL_CONTROLS_CONTROL_ACCESSIBLE_H

#include <windows.h>

constexpr int kAccessibleNameCapacity = 128;
constexpr int kAccessibleValueCapacity = 256;

// What a window's class says of it to a reader, filled afresh for every
// question. Name starts as the name the owner gave, empty when none.
struct AccessibleFacts {
  long Role;                              // ROLE_SYSTEM_...
  long State;                             // STATE_SYSTEM_... of the class's own (focusable,
                                          // pressed, checked, hot); focused, unavailable and
                                          // invisible are added from the window itself
  char Name[kAccessibleNameCapacity];     // UTF-8
  char Value[kAccessibleValueCapacity];   // UTF-8; empty: the object has no value
};

// Fills facts for window; called only while the window lives.
typedef void (*DescribeAccessible)(HWND window, AccessibleFacts *facts);

// The answer to WM_GETOBJECT (wParam and lParam as they came) for a window
// whose class describes it with describe: the window's object for
// OBJID_CLIENT, the default procedure's answer for any other object.
LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam,
                               DescribeAccessible describe);

// The name a reader is told (UTF-8, cut to kAccessibleNameCapacity - 1
// bytes), kept until ReleaseAccessible. Returns 0 when there is no memory.
int SetAccessibleName(HWND window, const char *name);
// The name set for window, an empty string when none is.
const char *AccessibleName(HWND window);

// For WM_NCDESTROY: cuts the object off from the window and frees the name.
void ReleaseAccessible(HWND window);

// The window text becomes text, the value a reader reads, and when it
// changed and announce is nonzero, readers hear of it
// (EVENT_OBJECT_VALUECHANGE).
void ShowAccessibleValue(HWND window, const char *text, int announce = 1);
// EVENT_OBJECT_VALUECHANGE for the window's client object, for a value that
// is not its window text.
void AnnounceAccessibleValue(HWND window);
// EVENT_OBJECT_STATECHANGE for the window's client object: pressed, checked
// or enabled changed.
void AnnounceAccessibleState(HWND window);

#endif
