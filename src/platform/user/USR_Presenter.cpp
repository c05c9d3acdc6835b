// The installed presenter and one dispatcher per slot.
#include "platform/user/USR_Presenter.h"

static const USR_Presenter* _USR_presenter = nullptr;

void USR_SetPresenter(const USR_Presenter* presenter) { _USR_presenter = presenter; }

const USR_Presenter* USR_GetPresenter() { return _USR_presenter; }

bool USR_PresenterPump(int timeoutMs)
{
    if (!_USR_presenter || !_USR_presenter->pump)
        return false;
    return _USR_presenter->pump(_USR_presenter->context, timeoutMs);
}

int USR_PresenterTrackPopupMenu(HMENU menu, int x, int y, HWND owner, UINT* id)
{
    if (!_USR_presenter || !_USR_presenter->trackPopupMenu)
        return USR_SHOWN_NOT;
    return _USR_presenter->trackPopupMenu(_USR_presenter->context, menu, x, y, owner, id);
}

int USR_PresenterMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    if (!_USR_presenter || !_USR_presenter->messageBox)
        return 0;
    return _USR_presenter->messageBox(_USR_presenter->context, owner, text, caption, type);
}

void USR_PresenterPresent()
{
    if (_USR_presenter && _USR_presenter->present)
        _USR_presenter->present(_USR_presenter->context);
}
