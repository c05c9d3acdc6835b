// The installed presenter and one dispatcher per slot.
#include "platform/user/USR_Presenter.h"

#include "platform/user/USR_State.h"

// Keeps one presenter pointer in the shared user state and forwards each request to the matching
// slot, passing the record's own context. Each dispatcher reads the pointer afresh, so a newly
// installed presenter takes effect at the next call. Without one, or with the slot empty, the
// dispatcher returns at once and nothing waits.
void USR_SetPresenter(const USR_Presenter* presenter) { USR_State().presenter = presenter; }

const USR_Presenter* USR_GetPresenter() { return USR_State().presenter; }

bool USR_PresenterPump(int timeoutMs)
{
    const USR_Presenter* presenter = USR_State().presenter;
    if (!presenter || !presenter->pump)
        return false;
    return presenter->pump(presenter->context, timeoutMs);
}

int USR_PresenterTrackPopupMenu(HMENU menu, int x, int y, HWND owner, UINT* id)
{
    const USR_Presenter* presenter = USR_State().presenter;
    // This path leaves *id unwritten, so a caller may read it only after USR_SHOWN_CHOSEN.
    if (!presenter || !presenter->trackPopupMenu)
        return USR_SHOWN_NOT;
    return presenter->trackPopupMenu(presenter->context, menu, x, y, owner, id);
}

int USR_PresenterMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    const USR_Presenter* presenter = USR_State().presenter;
    if (!presenter || !presenter->messageBox)
        return 0;
    return presenter->messageBox(presenter->context, owner, text, caption, type);
}

void USR_PresenterPresent()
{
    const USR_Presenter* presenter = USR_State().presenter;
    if (presenter && presenter->present)
        presenter->present(presenter->context);
}
