/*
 * Answers WM_GETOBJECT for custom controls with an object that describes the control through a
 * callback and leaves the rest to the system's standard proxy. The first request for the client
 * object creates it and keeps it in a slot attached to the window, where the owner's name also
 * lives. Outside clients hold references of their own, so the object can outlive its window.
 * ReleaseAccessible therefore cuts it off from the window before dropping the slot's reference.
 * The announcing functions only raise events, after which readers come back through the object for
 * the new facts.
 */
#include "control_accessible.h"

#include <oleacc.h>
#include <string.h>

#include <new>

namespace {

// The window's share of accessibility, in the window property kSlotProperty:
// the name its owner gave and its object once one is asked for.
constexpr char kSlotProperty[] = "QuendrelAccessible";

class ControlAccessible;

// Made by SetAccessibleName or by the first request for the client object, whichever comes first.
// Windows does not free what a property points to, so ReleaseAccessible has to.
struct AccessibleSlot {
  char Name[kAccessibleNameCapacity];  // UTF-8, empty when the owner gave none
  ControlAccessible *Object;           // one reference; null until the first WM_GETOBJECT
};

AccessibleSlot *SlotOf(HWND window) { return (AccessibleSlot *)GetPropA(window, kSlotProperty); }

// Returns the existing slot if there is one, so that name and object share it. A new one is
// zeroed, which means no name and no object yet.
AccessibleSlot *MakeSlot(HWND window) {
  AccessibleSlot *slot = SlotOf(window);
  if (slot != nullptr) return slot;
  slot = (AccessibleSlot *)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *slot);
  if (slot == nullptr) return nullptr;
  // Without the property nothing could find the slot again, so it is freed at once.
  if (!SetPropA(window, kSlotProperty, slot)) {
    HeapFree(GetProcessHeap(), 0, slot);
    return nullptr;
  }
  return slot;
}

// The measured length includes the NUL: "Play" gives 5, so 4 characters are allocated, and
// SysAllocStringLen adds the room for the terminator that the second conversion writes. A length
// of 1 is an empty text and 0 a failed conversion; both give null.
BSTR WideString(const char *utf8) {
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (length <= 1) return nullptr;
  BSTR text = SysAllocStringLen(nullptr, length - 1);
  if (text != nullptr) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, length);
  return text;
}

bool IsSelf(const VARIANT &child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The client object of one window: name, role, value and state from its
// class's description, the rest from the system's proxy (Inner). Disconnect
// leaves every call failing as a vanished object's calls do.
class ControlAccessible final : public IAccessible, public IOleWindow {
 public:
  // Takes over the caller's reference to inner without adding one; Disconnect releases it.
  ControlAccessible(HWND window, DescribeAccessible describe, IAccessible *inner)
      : window_(window), describe_(describe), inner_(inner) {}

  // May run twice, from ReleaseAccessible and again from the last Release; the cleared pointers
  // make the second run do nothing.
  void Disconnect() {
    window_ = nullptr;
    if (inner_ != nullptr) inner_->Release();
    inner_ = nullptr;
  }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void **object) override {
    if (object == nullptr) return E_POINTER;
    // The two bases have different addresses, so each interface needs its own cast. IUnknown is
    // answered with the IAccessible pointer every time, because COM clients compare that pointer
    // to tell whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *object = static_cast<IAccessible *>(this);
    } else if (iid == IID_IOleWindow) {
      *object = static_cast<IOleWindow *>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because no member may be read once the object has deleted
    // itself.
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      Disconnect();
      delete this;
    }
    return left;
  }

  // IOleWindow
  STDMETHODIMP GetWindow(HWND *window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return window_ != nullptr ? S_OK : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch: the proxy's, which has no type information either.
  STDMETHODIMP GetTypeInfoCount(UINT *count) override {
    // Here and in the other forwarding methods, inner_ is null once Disconnect has run, and the
    // call then fails as disconnected.
    return inner_ ? inner_->GetTypeInfoCount(count) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override {
    return inner_ ? inner_->GetTypeInfo(index, locale, info) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID locale,
                             DISPID *ids) override {
    return inner_ ? inner_->GetIDsOfNames(iid, names, count, locale, ids) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS *params,
                      VARIANT *result, EXCEPINFO *exception, UINT *argument) override {
    return inner_ ? inner_->Invoke(id, iid, locale, flags, params, result, exception, argument)
                  : RPC_E_DISCONNECTED;
  }

  // IAccessible: what the class describes.
  STDMETHODIMP get_accName(VARIANT child, BSTR *name) override {
    AccessibleFacts facts;
    HRESULT result = Describe(child, name, &facts);
    if (result != S_OK) return result;
    *name = WideString(facts.Name);
    // S_FALSE with a null string tells the reader that there is no name, which is not an error.
    return *name != nullptr ? S_OK : S_FALSE;
  }
  STDMETHODIMP get_accValue(VARIANT child, BSTR *value) override {
    AccessibleFacts facts;
    HRESULT result = Describe(child, value, &facts);
    if (result != S_OK) return result;
    *value = WideString(facts.Value);
    return *value != nullptr ? S_OK : S_FALSE;
  }
  STDMETHODIMP get_accRole(VARIANT child, VARIANT *role) override {
    if (role == nullptr) return E_POINTER;
    // The result is set to empty first, so a failure below leaves the caller a valid VARIANT.
    VariantInit(role);
    AccessibleFacts facts;
    HRESULT result = Describe(child, nullptr, &facts);
    if (result != S_OK) return result;
    role->vt = VT_I4;
    role->lVal = facts.Role;
    return S_OK;
  }
  STDMETHODIMP get_accState(VARIANT child, VARIANT *state) override {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    AccessibleFacts facts;
    HRESULT result = Describe(child, nullptr, &facts);
    if (result != S_OK) return result;
    // The class supplies its own flags; visibility, enabling and focus are read from the window at
    // each call, so the class need not track them.
    long flags = facts.State;
    if (!IsWindowVisible(window_)) flags |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(window_)) {
      flags |= STATE_SYSTEM_UNAVAILABLE;
      // A disabled window cannot take the focus, so these flags go even when the class set them:
      // focusable alone becomes unavailable alone.
      flags &= ~(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_HOTTRACKED);
    }
    // GetFocus knows only the calling thread's focus, so this flag depends on the call running on
    // the window's own thread.
    if (GetFocus() == window_) flags |= STATE_SYSTEM_FOCUSED;
    state->vt = VT_I4;
    state->lVal = flags;
    return S_OK;
  }

  // IAccessible: the proxy's.
  STDMETHODIMP get_accParent(IDispatch **parent) override {
    return inner_ ? inner_->get_accParent(parent) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accChildCount(long *count) override {
    return inner_ ? inner_->get_accChildCount(count) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accChild(VARIANT child, IDispatch **object) override {
    return inner_ ? inner_->get_accChild(child, object) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accDescription(VARIANT child, BSTR *text) override {
    return inner_ ? inner_->get_accDescription(child, text) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accHelp(VARIANT child, BSTR *text) override {
    return inner_ ? inner_->get_accHelp(child, text) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accHelpTopic(BSTR *file, VARIANT child, long *topic) override {
    return inner_ ? inner_->get_accHelpTopic(file, child, topic) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR *text) override {
    return inner_ ? inner_->get_accKeyboardShortcut(child, text) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accFocus(VARIANT *child) override {
    return inner_ ? inner_->get_accFocus(child) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accSelection(VARIANT *children) override {
    return inner_ ? inner_->get_accSelection(children) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR *text) override {
    return inner_ ? inner_->get_accDefaultAction(child, text) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP accSelect(long flags, VARIANT child) override {
    return inner_ ? inner_->accSelect(flags, child) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP accLocation(long *left, long *top, long *width, long *height,
                           VARIANT child) override {
    return inner_ ? inner_->accLocation(left, top, width, height, child) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT *end) override {
    return inner_ ? inner_->accNavigate(direction, start, end) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP accHitTest(long x, long y, VARIANT *child) override {
    return inner_ ? inner_->accHitTest(x, y, child) : RPC_E_DISCONNECTED;
  }
  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    return inner_ ? inner_->accDoDefaultAction(child) : RPC_E_DISCONNECTED;
  }
  // A reader cannot rename the control or type its value through here.
  STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that the object can be destroyed only through Release.
  ~ControlAccessible() = default;

  // The class's facts for the object itself (it has no children), or why
  // there are none. text, when given, is cleared first.
  HRESULT Describe(const VARIANT &child, BSTR *text, AccessibleFacts *facts) {
    if (text != nullptr) *text = nullptr;
    if (window_ == nullptr) return RPC_E_DISCONNECTED;
    if (!IsSelf(child)) return E_INVALIDARG;
    memset(facts, 0, sizeof *facts);
    // Name and role are filled in before the callback, which may replace them; a class that sets
    // neither still reports the owner's name and a plain client role.
    lstrcpynA(facts->Name, AccessibleName(window_), sizeof facts->Name);
    facts->Role = ROLE_SYSTEM_CLIENT;
    describe_(window_, facts);
    // The callback may have filled a buffer to its end, so both texts are terminated again before
    // anyone reads them.
    facts->Name[sizeof facts->Name - 1] = '\0';
    facts->Value[sizeof facts->Value - 1] = '\0';
    return S_OK;
  }

  // Starts at one: the reference that the slot holds.
  LONG references_ = 1;
  HWND window_;
  DescribeAccessible describe_;
  IAccessible *inner_;
};

}  // namespace

LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam,
                               DescribeAccessible describe) {
  // Object ids are 32 bits wide. The cast makes 0xFFFFFFFC match OBJID_CLIENT, which is -4, even
  // when a 64-bit lParam arrives without sign extension.
  if ((LONG)lParam != OBJID_CLIENT) return DefWindowProcA(window, WM_GETOBJECT, wParam, lParam);
  AccessibleSlot *slot = MakeSlot(window);
  // If the proxy or the object cannot be made, Object stays null and the next request tries again.
  if (slot != nullptr && slot->Object == nullptr) {
    IAccessible *inner = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                            (void **)&inner)))
      slot->Object = new (std::nothrow) ControlAccessible(window, describe, inner);
    // The proxy belongs to the object only once that exists; otherwise it is released here.
    if (slot->Object == nullptr && inner != nullptr) inner->Release();
  }
  if (slot == nullptr || slot->Object == nullptr)
    return DefWindowProcA(window, WM_GETOBJECT, wParam, lParam);
  // The reader gets a reference of its own, and the slot keeps its one for the next request.
  LRESULT answer = LresultFromObject(IID_IAccessible, wParam,
                                     static_cast<IAccessible *>(slot->Object));
  // Without COM on this thread the object cannot be handed over: the
  // default answer, the system's proxy, is better than none.
  if (FAILED((HRESULT)answer)) return DefWindowProcA(window, WM_GETOBJECT, wParam, lParam);
  return answer;
}

// A longer name is cut to the slot's capacity. The name may be set before or after the object
// exists, since Describe looks it up at every call.
int SetAccessibleName(HWND window, const char *name) {
  AccessibleSlot *slot = MakeSlot(window);
  if (slot == nullptr) return 0;
  lstrcpynA(slot->Name, name, sizeof slot->Name);
  return 1;
}

// The pointer leads into the slot: it is valid until ReleaseAccessible, and a later
// SetAccessibleName changes the text behind it.
const char *AccessibleName(HWND window) {
  AccessibleSlot *slot = SlotOf(window);
  return slot != nullptr ? slot->Name : "";
}

// Needs the window handle to be still valid, as the slot is found through its property. A window
// without a slot is left as it is.
void ReleaseAccessible(HWND window) {
  AccessibleSlot *slot = (AccessibleSlot *)RemovePropA(window, kSlotProperty);
  if (slot == nullptr) return;
  if (slot->Object != nullptr) {
    // Comes before the release, since readers may still hold the object and must no longer reach
    // the window or the proxy.
    slot->Object->Disconnect();
    // Readers in other processes let go of it now rather than at their
    // next call.
    CoDisconnectObject(static_cast<IAccessible *>(slot->Object), 0);
    // Deletes the object now, or leaves that to the last outside reference.
    slot->Object->Release();
  }
  HeapFree(GetProcessHeap(), 0, slot);
}

void ShowAccessibleValue(HWND window, const char *text, int announce) {
  char shown[kAccessibleValueCapacity];
  GetWindowTextA(window, shown, sizeof shown);
  // An unchanged text is neither set again nor announced, so a caller may pass the value as often
  // as it likes.
  if (strcmp(shown, text) == 0) return;
  // The text is set before the event, so a reader that reacts to it finds the new text in the
  // window.
  SetWindowTextA(window, text);
  if (announce) AnnounceAccessibleValue(window);
}

void AnnounceAccessibleValue(HWND window) {
  // Names the same object and child that AnswerAccessibleObject and Describe answer for, so the
  // reader's query ends at this control.
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

void AnnounceAccessibleState(HWND window) {
  // The event carries no flags; the reader asks get_accState for them, so the state must have
  // changed before this call.
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}
