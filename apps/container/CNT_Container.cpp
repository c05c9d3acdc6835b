// The container: the module, the control, its site and bag, the pump and the picture.
#include "CNT_Container.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <sstream>
#include <vector>

#include "CNT_Batch.h"
#include "control/CTL_Identifiers.h"

namespace {

// The container's side of the embedded control: it offers nothing beyond the site itself, so
// the control binds its data path through the platform's own URL monikers.
class ClientSite : public OLE_Object<IOleClientSite> {
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOleClientSite); }
};

using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);

// An object of a class the module makes, asked for as iid.
HRESULT _CNT_MakeObject(GetClassObjectEntry getClassObject, REFCLSID clsid, REFIID iid, void** object)
{
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || !factory) return FAILED(hr) ? hr : E_FAIL;
    hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return hr;
}

std::string _CNT_Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    return text;
}

bool _CNT_ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return true;
}

// An address the control downloads rather than opens from disk.
bool _CNT_IsRemote(const std::string& file)
{
    const std::string scheme = file.substr(0, file.find(':'));
    return strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
}

// The drawing's name for the window's title: the last part of its path or address, without a
// query.
std::string _CNT_DrawingName(const std::string& file)
{
    std::string name = file.substr(0, file.find_first_of("?#"));
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name.empty() ? file : name;
}

}  // namespace

std::string CNT_ModulePath()
{
    if (const char* chosen = std::getenv("KARVELIN_MODULE"); chosen && *chosen) return chosen;
#ifdef KARVELIN_MODULE_BUILT
    if (std::FILE* built = std::fopen(KARVELIN_MODULE_BUILT, "rb")) {
        std::fclose(built);
        return KARVELIN_MODULE_BUILT;
    }
#endif
    return "libkarvelin.so";
}

int CNT_Open(CntSession* session, std::string* error)
{
    *session = CntSession{};
    const std::string path = CNT_ModulePath();
    // Kept loaded for the process: the runtime it starts lives as long as the process.
    session->module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!session->module) return *error = "Unable to load " + path + ": " + dlerror(), 1;
    auto getClassObject = reinterpret_cast<GetClassObjectEntry>(dlsym(session->module, "DllGetClassObject"));
    if (!getClassObject) return *error = path + " has no DllGetClassObject", 1;
    HRESULT hr = _CNT_MakeObject(getClassObject, CTL_CLSID_KarvelinCtrl, IID_IOleControlObject,
                                 reinterpret_cast<void**>(&session->control));
    if (FAILED(hr)) return *error = "Unable to make the control (" + _CNT_Hex(hr) + ")", 1;
    hr = _CNT_MakeObject(getClassObject, CLSID_OleHostServices, IID_IOleHostServices,
                         reinterpret_cast<void**>(&session->host));
    if (FAILED(hr)) return *error = "Unable to reach the module's host services (" + _CNT_Hex(hr) + ")", 1;
    session->site = new ClientSite();
    return 0;
}

void CNT_Close(CntSession* session)
{
    // The control goes first: its window and its runtime window go with it.
    OLE_Release(session->control);
    OLE_Release(session->host);
    OLE_Release(session->site);
    session->window = nullptr;
}

void CNT_ReportUnanswered(CntSession* session)
{
    std::string lines;
    if (session->host && SUCCEEDED(session->host->TakeUnanswered(&lines)) && !lines.empty())
        std::fputs(lines.c_str(), stderr);
}

// The control in its window, given its site and its data path, and the download run.
static int _CNT_Embed(CntSession* session, const ViewOptions& options)
{
    if (FAILED(session->control->CreateControlWindow(nullptr, 0, 0, &session->window)) || !session->window) {
        std::fprintf(stderr, "Unable to open the control's window\n");
        return 1;
    }
    if (options.sizeGiven &&
        FAILED(session->control->SetObjectRects(RECT{0, 0, options.width, options.height}))) {
        std::fprintf(stderr, "Unable to open a %dx%d window\n", options.width, options.height);
        return 1;
    }
    session->control->SetClientSite(session->site);
    OlePropertyBag bag;
    bag.Write("FileName", options.file);
    session->control->Load(&bag);
    session->host->PumpUntilIdle();
    LONG state = READYSTATE_UNINITIALIZED;
    HRESULT failure = S_OK;
    std::string reason, messages;
    session->control->GetReadyState(&state, &failure, &reason);
    session->control->GetDataMessages(&messages);
    const char* file = options.file.c_str();
    if (failure == CTL_E_DRAWING_NOT_OPENED) {
        // The failure first, then the reasons the runtime gave (what failed and where).
        std::fprintf(stderr, "Can't open CGM file '%.1000s'\n", file);
        std::fputs(messages.c_str(), stderr);
        return 1;
    }
    if (FAILED(failure) || state != READYSTATE_COMPLETE) {
        if (reason.empty()) reason = "failed (" + _CNT_Hex(failure) + ")";
        // A drawing on disk is opened, one elsewhere downloaded: the line says which went wrong.
        std::fprintf(stderr, _CNT_IsRemote(options.file) ? "Can't download '%.1000s': %s\n" : "Can't open CGM file '%.1000s': %s\n",
                     file, reason.c_str());
        return 1;
    }
    // What the drawing holds that is not shown, though it opened.
    std::fputs(messages.c_str(), stderr);
    // A real window is called after its drawing.
    session->host->SetTitle(session->window, _CNT_DrawingName(options.file).c_str());
    session->host->PaintWindow(session->window);
    return 0;
}

static int _CNT_WritePicture(CntSession* session, const std::string& path)
{
    int reason = 0;
    if (SUCCEEDED(session->host->WritePicture(session->window, path.c_str(), &reason))) return 0;
    if (reason != 0)
        std::fprintf(stderr, "Unable to write %s: %s\n", path.c_str(), std::strerror(reason));
    else
        std::fprintf(stderr, "Unable to write %s\n", path.c_str());
    return 1;
}

static int _CNT_ReadBatch(const std::string& path, std::vector<CntEvent>* events)
{
    std::string text, error;
    if (!_CNT_ReadFile(path, &text)) {
        std::fprintf(stderr, "Unable to read the batch script %s\n", path.c_str());
        return 2;
    }
    if (CNT_ParseBatch(text, events, &error) != 0) {
        std::fprintf(stderr, "%s:%s\n", path.c_str(), error.c_str());
        return 2;
    }
    return 0;
}

int CNT_Run(const ViewOptions& options)
{
    std::vector<CntEvent> events;
    if (!options.batch.empty())
        if (const int wrong = _CNT_ReadBatch(options.batch, &events)) return wrong;
    CntSession session;
    std::string error;
    if (CNT_Open(&session, &error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        CNT_Close(&session);
        return 1;
    }
    // Without a picture to write only a display can show the drawing.
    if (options.output.empty() && session.host->CanPresent() != S_OK) {
        std::fprintf(stderr, "no output file given (-o OUT.png) and no display to show the drawing on\n");
        CNT_Close(&session);
        return 2;
    }
    // The replies a script begins with answer the questions asked while the drawing opens (the
    // runtime asks whether to open the drawing's redlines); they stay the replies of the events
    // after them too, since which of them the opening used is not known.
    size_t opening = 0;
    std::string openingReplies;
    for (; opening < events.size() && events[opening].kind == CNT_REPLY; ++opening)
        openingReplies += events[opening].text + "\n";
    int errorLine = 0;
    if (!openingReplies.empty() && FAILED(session.host->LoadReplyScript(openingReplies.c_str(), &errorLine))) {
        const size_t wrong = errorLine >= 1 && size_t(errorLine) <= opening ? size_t(errorLine) - 1 : 0;
        std::fprintf(stderr, "line %d: a reply the platform does not understand: %s\n", events[wrong].line,
                     events[wrong].text.c_str());
        CNT_Close(&session);
        return 1;
    }
    int result = _CNT_Embed(&session, options);
    if (result == 0 && !events.empty()) result = CNT_RunBatch(&session, events);
    if (result == 0 && options.show) {
        std::string reason;
        const HRESULT shown = session.host->Present(session.window, &reason);
        if (shown == E_NOTIMPL) {
            std::fprintf(stderr, "No display to show the window on: only %s is written\n", options.output.c_str());
        } else if (FAILED(shown)) {
            std::fprintf(stderr, "Unable to show the window: %s\n", reason.empty() ? "the display failed" : reason.c_str());
            result = 2;
        }
    }
    if (result == 0 && !options.output.empty()) result = _CNT_WritePicture(&session, options.output);
    CNT_ReportUnanswered(&session);
    CNT_Close(&session);
    return result;
}
