// The control: its size file, menu routing, and the download of "FileName" through each path
// (URL moniker from a file, a file: URL, the container's bind host, a local file without a
// moniker, http from a loopback server) into a temporary file that opens in its runtime window.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/HTTP_OneShotServer.h"
#include "control/CTL_DrawingName.h"
#include "control/CTL_KarvelinCtrl.h"
#include "control/CTL_Module.h"
#include "did/draw/DID_Records.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "script/bsh/BSH_Interpreter.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const fs::path kDrawing = fs::path(KARVELIN_TEST_DATA) / "cgm" / "gp_plot_binary.cgm";

// A client site that offers a bind host (through its service provider) when asked to.
class Site : public OLE_Object<IOleClientSite>, public IServiceProvider, public IBindHost {
public:
    explicit Site(bool offersBindHost) : offersBindHost_(offersBindHost) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (offersBindHost_ && IsEqualGUID(iid, IID_IServiceProvider)) *object = static_cast<IServiceProvider*>(this);
        else return OLE_Object<IOleClientSite>::QueryInterface(iid, object);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return OLE_Object<IOleClientSite>::AddRef(); }
    ULONG Release() override { return OLE_Object<IOleClientSite>::Release(); }
    HRESULT QueryService(REFGUID service, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (!IsEqualGUID(service, SID_IBindHost) || !IsEqualGUID(iid, IID_IBindHost)) return E_NOINTERFACE;
        *object = static_cast<IBindHost*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT CreateMoniker(LPCWSTR name, IBindCtx*, IMoniker** moniker, DWORD) override
    {
        ++monikersMade;
        return CreateURLMoniker(nullptr, name, moniker);
    }
    HRESULT MonikerBindToStorage(IMoniker*, IBindCtx*, IBindStatusCallback*, REFIID, void**) override
    {
        return E_NOTIMPL;
    }
    int monikersMade = 0;

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOleClientSite); }
    bool offersBindHost_;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("ctl_" + std::to_string(::getpid()));
        temp = root / "tmp";
        fs::create_directories(temp);
        fs::create_directories(root / "Karvelin" / "Runtime");
        ::setenv("KARVELIN_DRIVE", root.c_str(), 1);
        ::setenv("TMP", temp.c_str(), 1);
        // The redlines of fetched drawings go below the user's data folder: the test's own.
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        USR_ResetForTests();
        ZC_ResetRuntimeGlobals();
        ClearAppHooks();
        CTL_ResetSharedSize();
        testing::internal::CaptureStderr();
        ASSERT_EQ(CTL_ModuleInit(), TRUE);
        testing::internal::GetCapturedStderr();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "CtlTestContainer";
        RegisterClassA(&wc);
        container = CreateWindowExA(0, "CtlTestContainer", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                                    700, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        control.reset();
        if (ZC_IsRuntimeStarted()) ZC_ConfirmExit(1, ZC_APP_RUNTIME);
        ZC_RuntimeShutdown();
        ClearAppHooks();
        CTL_ModuleExit();
        USR_ClearReplyScript();
        USR_ResetForTests();
        ::unsetenv("TMP");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("KARVELIN_DRIVE");
        fs::remove_all(root);
    }
    // A control with its window, loaded with FileName, on a site; messages pumped to the end.
    CKarvelinCtrl* Embed(const std::string& fileName, Site* site = nullptr)
    {
        control = std::make_unique<CKarvelinCtrl>();
        EXPECT_NE(control->CreateControlWindow(container, 0, 0), nullptr);
        Load(fileName);
        Site* given = site ? site : new Site(false);
        control->SetClientSite(given);
        if (!site) given->Release();
        Pump();
        return control.get();
    }
    void Load(const std::string& fileName)
    {
        OlePropertyBag bag;
        bag.Write("FileName", fileName);
        control->Load(&bag);
    }
    static void Pump()
    {
        MSG msg;
        for (int i = 0; i < 100000 && OLE_BindingsUnderWay() > 0; ++i)
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    std::vector<fs::path> TempFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(temp)) files.push_back(entry.path());
        return files;
    }
    // The drawing's sheets: a redline sheet of the window is counted apart.
    int Sheets() const { return CountSheets(false); }
    int RedlineSheets() const { return CountSheets(true); }
    int CountSheets(bool redline) const
    {
        int count = 0;
        if (ZI_Window* window = control->RuntimeWindow())
            for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next)
                if ((sheet->properties.sheetType == ZI_SHEET_REDLINE) == redline) ++count;
        return count;
    }
    // The drawing opened once from a temporary file holding exactly its bytes.
    void ExpectOpenedOnce() const
    {
        EXPECT_EQ(control->Download().OpenedCount(), 1);
        EXPECT_EQ(Sheets(), 1);
        EXPECT_EQ(RedlineSheets(), 1) << "the control's window redlines: a new redline sheet waits for markup";
        const std::vector<fs::path> files = TempFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].filename().string().rfind("cgm", 0), 0u) << files[0];
        EXPECT_EQ(Bytes(files[0]), Bytes(kDrawing));
    }
    fs::path root, temp;
    HWND container = nullptr;
    std::unique_ptr<CKarvelinCtrl> control;
};

TEST_F(ControlTest, SizeFileForms)
{
    struct Case {
        const char* text;  // null: no file
        int width, height;
    } cases[] = {{nullptr, 600, 600}, {"800 0x258", 800, 600}, {"640", 640, 600}, {"010 x", 8, 600}, {"", 600, 600}};
    for (const Case& c : cases) {
        CTL_ResetSharedSize();
        const fs::path file = root / "Karvelin" / "Runtime" / "wh.dat";
        fs::remove(file);
        if (c.text) std::ofstream(file) << c.text;
        CKarvelinCtrl made;
        int width = 0, height = 0;
        made.GetInitialSize(&width, &height);
        EXPECT_EQ(width, c.width) << (c.text ? c.text : "no file");
        EXPECT_EQ(height, c.height) << (c.text ? c.text : "no file");
    }
}

TEST_F(ControlTest, MenuIdentifiersRoute)
{
    const std::pair<UINT, CtlCommandRoute> cases[] = {
        {0, CTL_ROUTE_MENU},      {29999, CTL_ROUTE_MENU}, {30000, CTL_ROUTE_NONE}, {30999, CTL_ROUTE_NONE},
        {31000, CTL_ROUTE_LINK},  {31899, CTL_ROUTE_LINK}, {31900, CTL_ROUTE_MENU}, {31999, CTL_ROUTE_MENU},
        {32000, CTL_ROUTE_NONE}};
    for (const auto& [id, route] : cases) EXPECT_EQ(CTL_RouteOf(id), route) << id;
}

TEST_F(ControlTest, TheModuleStartsTheRuntimeOnceWithOpenurl)
{
    EXPECT_TRUE(ZC_IsRuntimeStarted());
    BshInterpreter* interpreter = ZC_GetInterpreter();
    EXPECT_EQ(CTL_ModuleInit(), TRUE);
    EXPECT_EQ(ZC_GetInterpreter(), interpreter);  // not started twice
    testing::internal::CaptureStdout();
    BSH_Execute(interpreter, "openurl");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[RTCMD_OpenUrl] ***No URL given***\n");
}

TEST_F(ControlTest, TheClassObjectMakesControlsThatAContainerDrives)
{
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(CTL_CLSID_KarvelinCtrl, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    IOleControlObject* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IOleControlObject,
                                      reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleControlObject, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    OlePropertyBag bag;
    bag.Write("FileName", kDrawing.string());
    EXPECT_EQ(object->Load(&bag), S_OK);
    auto* site = new Site(false);
    object->SetClientSite(site);
    site->Release();
    HWND window = nullptr;
    ASSERT_EQ(object->CreateControlWindow(container, 0, 0, &window), S_OK);
    Pump();
    ZI_Window* runtimeWindow = GetWindowIdProperty(window);
    int32_t sheets = 0;
    ZI_GetSheetCount(runtimeWindow, &sheets);
    EXPECT_EQ(sheets, 2) << "the drawing and the redline sheet its markup goes into";
    EXPECT_EQ(object->Command(30500), S_FALSE);  // between the menu and the link identifiers
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    object->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(TempFiles().empty());
    void* none = nullptr;
    EXPECT_EQ(DllGetClassObject(CTL_LIBID, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ControlTest, TheWindowIsARedliningViewerWindow)
{
    Embed("");
    ZI_Window* window = control->RuntimeWindow();
    ASSERT_NE(window, nullptr);
    WindowState* state = ZC_GetWindowState(window);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->kind, ZC_KIND_REDLINE_RUNTIME);
    EXPECT_EQ(state->viewerMode, 1);
    // The redline state of the control's mode: what the redline tests give their windows of
    // this kind by hand.
    ASSERT_NE(state->redlineState, nullptr);
    EXPECT_EQ(state->redlineState->mode, 1);
    EXPECT_EQ(state->fileMenuOn, 0);
    EXPECT_NE(state->menuDefinition, nullptr);
    EXPECT_EQ(GetWindowIdProperty(control->GetSafeHwnd()), window);
    EXPECT_EQ(ZC_GetControlWindow(), window);
    int32_t width = 0, height = 0;
    ZC_GetWindowPixelSize(window, &width, &height);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 600);
    // The line thickness and text height became the defaults of new objects.
    LineAttributes* line = nullptr;
    TextAttributes* text = nullptr;
    ASSERT_EQ(ZI_GetLineAttributes(nullptr, &line), ZI_OK);
    ASSERT_EQ(ZI_GetTextAttributes(nullptr, &text, DID_TEXT_ALL), ZI_OK);
    EXPECT_FLOAT_EQ(line->lineWidth, 0.00667f);
    EXPECT_FLOAT_EQ(text->characterHeight, 50.0f);
    DID_FreeLineAttributes(line, 0x3F, 1);
    DID_FreeTextAttributes(text, DID_TEXT_ALL, 1);
    EXPECT_TRUE(TempFiles().empty());  // no path, no temporary file
}

TEST_F(ControlTest, APathDownloadsThroughTheQueueAndOpensOnce)
{
    Embed(kDrawing.string());
    ExpectOpenedOnce();
}

TEST_F(ControlTest, AFileUrlDownloads)
{
    Embed("file://" + kDrawing.string());
    ExpectOpenedOnce();
}

TEST_F(ControlTest, TheContainersBindHostMakesTheMoniker)
{
    auto* site = new Site(true);
    Embed(kDrawing.string(), site);
    EXPECT_EQ(site->monikersMade, 1);
    ExpectOpenedOnce();
    site->Release();
}

TEST_F(ControlTest, APathWithoutAMonikerIsReadAsALocalFile)
{
    // "gopher:" makes no moniker; as a relative local path it names a folder of that name.
    const fs::path folder = fs::current_path() / "gopher:";
    fs::create_directories(folder);
    fs::copy_file(kDrawing, folder / "plot.cgm", fs::copy_options::overwrite_existing);
    Embed("gopher://plot.cgm");
    fs::remove_all(folder);
    ExpectOpenedOnce();
}

TEST_F(ControlTest, AnEmptyFileIsAResetAndOpensNothing)
{
    const fs::path empty = root / "empty.cgm";
    std::ofstream(empty).close();
    Embed(empty.string());
    EXPECT_EQ(control->Download().OpenedCount(), 0);
    EXPECT_EQ(Sheets(), 0);
    EXPECT_EQ(TempFiles().size(), 1u);  // the fresh file of the reset, empty
    // Nothing opened, and that is told: no empty window shown as a success.
    EXPECT_EQ(control->Download().FailureResult(), CTL_E_DRAWING_EMPTY);
    EXPECT_EQ(control->Download().FailureText(), "the file is empty");
}

TEST_F(ControlTest, TheSameFileNameTwiceKeepsOneTemporaryFile)
{
    Embed(kDrawing.string());
    Load(kDrawing.string());
    Pump();
    EXPECT_EQ(TempFiles().size(), 1u);
    EXPECT_EQ(control->Download().OpenedCount(), 1);  // the second download's blocks are dropped
    // A new name replaces the file: the earlier one does not stay behind.
    Load("file://" + kDrawing.string());
    Pump();
    EXPECT_EQ(control->Download().OpenedCount(), 2);
    const std::vector<fs::path> files = TempFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Bytes(files[0]), Bytes(kDrawing));
}

TEST_F(ControlTest, ANameWithBlanksAndSemicolonsReachesTheCommandWhole)
{
    control.reset();
    const fs::path odd = root / "a b;closesheet -all";
    fs::create_directories(odd);
    ::setenv("TMP", odd.c_str(), 1);
    Embed(kDrawing.string());
    temp = odd;
    ExpectOpenedOnce();
}

TEST_F(ControlTest, HttpFromALoopbackServer)
{
    KARVELIN_SKIP_WITHOUT_HTTP();
    const std::string body = Bytes(kDrawing);
    OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    Embed(server.Url("/drawing.cgm"));
    EXPECT_EQ(control->Download().FailureText(), "");
    ExpectOpenedOnce();
}

TEST_F(ControlTest, AFailedDownloadLeavesNoTemporaryFile)
{
    KARVELIN_SKIP_WITHOUT_HTTP();
    OneShotServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    Embed(server.Url("/missing.cgm"));
    EXPECT_EQ(control->Download().OpenedCount(), 0);
    EXPECT_EQ(Sheets(), 0);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(FAILED(control->Download().FailureResult()));
    Embed((root / "no-such.cgm").string());
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(control->Download().FailureText(), "no such file");
}

TEST_F(ControlTest, ADrawingThatCannotBeWrittenWholeFailsAndOpensNothing)
{
    // Files may grow to 100 bytes only while the drawing downloads: its temporary file fills up.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Embed(kDrawing.string());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(control->Download().FailureResult(), STG_E_WRITEFAULT);
    EXPECT_NE(control->Download().FailureText().find("temporary file"), std::string::npos);
    EXPECT_EQ(control->Download().OpenedCount(), 0);
    EXPECT_EQ(Sheets(), 0);
    EXPECT_TRUE(TempFiles().empty());
}

TEST(DataPathCopy, AFileThatTakesFewerBytesThanWereReadFails)
{
    const std::string bytes(3000, 'c');
    const fs::path path = fs::temp_directory_path() / ("ctl_copy_" + std::to_string(::getpid()));
    std::ofstream(path).close();
    for (const char* mode : {"wb", "rb"}) {   // "rb": every write is refused
        IStream* stream = nullptr;
        ASSERT_EQ(OLE_CreateMemoryStream(bytes.data(), bytes.size(), &stream), S_OK);
        std::FILE* file = std::fopen(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(CopyFileToStream(stream, file, DWORD(bytes.size())), mode[0] == 'w') << mode;
        std::fclose(file);
        stream->Release();
    }
    EXPECT_EQ(Bytes(path), bytes);   // the good copy stands: the refused one wrote nothing
    fs::remove(path);
}

TEST_F(ControlTest, DestroyingTheControlCancelsItsDownload)
{
    const fs::path big = root / "big.cgm";
    std::ofstream(big, std::ios::binary) << std::string(300000, 'x');
    control = std::make_unique<CKarvelinCtrl>();
    control->CreateControlWindow(container, 0, 0);
    ZI_Window* window = nullptr;
    Load(big.string());
    auto* site = new Site(false);
    control->SetClientSite(site);
    site->Release();
    window = control->RuntimeWindow();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the first block only
    DispatchMessageA(&msg);
    EXPECT_EQ(OLE_BindingsUnderWay(), 1);
    EXPECT_EQ(control->GetReadyState(nullptr, nullptr), READYSTATE_LOADING);
    control.reset();
    EXPECT_EQ(OLE_BindingsUnderWay(), 0);
    Pump();
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(ZC_IsLiveWindow(window));
}

TEST_F(ControlTest, PaintingDrawsTheDrawingAndSetsThePaintedMark)
{
    Embed(kDrawing.string());
    RuntimeWindowData* data = ZC_GetWindowData(control->RuntimeWindow());
    ASSERT_NE(data, nullptr);
    InvalidateRect(control->GetSafeHwnd(), nullptr, TRUE);
    UpdateWindow(control->GetSafeHwnd());
    EXPECT_EQ(data->painted, 1);
    EXPECT_EQ(data->currentDC, nullptr);
    const GDI_Surface* surface = USR_WindowSurface(control->GetSafeHwnd());
    ASSERT_NE(surface, nullptr);
    std::set<uint32_t> colours(surface->pixels.begin(), surface->pixels.end());
    EXPECT_GT(colours.size(), 2u);  // the plot's lines and text, not one blank fill
    // The colours are those gnuplot wrote into the file, no more and no fewer: white, the black
    // frame and text, the red sine, the blue cosine points, the green fill and the polygon's blue.
    std::set<uint32_t> rgb;
    for (uint32_t pixel : colours) rgb.insert(pixel & 0xFFFFFF);
    EXPECT_EQ(rgb, (std::set<uint32_t>{0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF, 0x228B22, 0x4169E1}));
    // Both series run over x 0..6 between -1 and 1 (cos from its 1 at 0 down to -1 near pi, sin
    // through both): the red line's box and the blue points' box agree within a point's radius.
    const auto box = [surface](uint32_t colour) {
        std::array<int, 4> b{surface->width, surface->height, -1, -1};
        for (int y = 0; y < surface->height; ++y)
            for (int x = 0; x < surface->width; ++x)
                if ((surface->pixels[size_t(y) * size_t(surface->width) + size_t(x)] & 0xFFFFFF) == colour)
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        return b;
    };
    const std::array<int, 4> sine = box(0xFF0000), cosine = box(0x0000FF);
    ASSERT_GE(sine[2], 0) << "no red line";
    for (int side = 0; side < 4; ++side) EXPECT_NEAR(sine[side], cosine[side], 5) << "side " << side;
    EXPECT_GT(sine[2] - sine[0], surface->width / 2) << "the plot spans most of the window";
}

TEST_F(ControlTest, TheRightButtonShowsThePopupAndItsChoiceRunsForTheMenuSource)
{
    Embed(kDrawing.string());
    HWND hwnd = control->GetSafeHwnd();
    const auto rightClick = [hwnd] {
        SendMessageA(hwnd, WM_RBUTTONDOWN, 0, (20 << 16) | 10);
        MSG msg;
        for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
    };
    ASSERT_NE(ZC_GetCommandSource(), ZC_SOURCE_MENU);
    ASSERT_EQ(USR_LoadReplyScript("menu position 0\n", nullptr), 0);
    rightClick();
    EXPECT_EQ(USR_RepliesLeft(), 0);
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_MENU);

    // While the magnifier is open the popup is refused in a box.
    ZC_SetMagnifierOpen(1);
    ASSERT_EQ(USR_LoadReplyScript("messagebox \"Magnifier is open\" \"Close magnifier window first\" ok\n"
                                  "menu position 0\n",
                                  nullptr),
              0);
    rightClick();
    EXPECT_EQ(USR_RepliesLeft(), 1);
    ZC_SetMagnifierOpen(0);
}

}  // namespace

// Two controls open one drawing and both are given the same next redline number; the number is
// taken when a file is made, so the second one writes the next free file instead of the first's
// (and of the one another process wrote meanwhile).
TEST_F(ControlTest, TwoControlsRedliningOneDrawingNeverWriteTheSameFile)
{
    const fs::path drawing = root / "plan.cgm";
    fs::copy_file(kDrawing, drawing);
    std::unique_ptr<CKarvelinCtrl> second;
    Embed(drawing.string());
    std::swap(control, second);
    Embed(drawing.string());
    const auto draw = [](CKarvelinCtrl* on, const char* line) {
        ZC_SetCurrentWindow(on->RuntimeWindow());
        BSH_Execute(ZC_GetInterpreter(), line);
    };
    draw(control.get(), "addline -xy 100 100 -xy 200 200");
    draw(second.get(), "addline -xy 300 300 -xy 400 400 -xy 500 300");
    control.reset();   // writes plan.001
    ASSERT_TRUE(fs::exists(root / "plan.001"));
    const std::string first = Bytes(root / "plan.001");
    std::ofstream(root / "plan.002") << "another process's redlines";
    second.reset();
    EXPECT_EQ(Bytes(root / "plan.001"), first);
    EXPECT_EQ(Bytes(root / "plan.002"), "another process's redlines");
    ASSERT_TRUE(fs::exists(root / "plan.003"));
    EXPECT_NE(Bytes(root / "plan.003"), first);
    EXPECT_FALSE(fs::exists(root / "plan.004"));
}

TEST(DrawingNames, TheSheetAndTheRedlinePlaceFollowTheNameTheUserGave)
{
    ::setenv("XDG_DATA_HOME", "/data", 1);
    const struct {
        const char* dataPath;
        const char* sheet;
    } sheets[] = {
        {"/d/plans/pump.cgm", "pump.cgm"},
        {"relative/pump.cgm", "pump.cgm"},
        {"file:///d/my%20plans/pump%201.cgm", "pump 1.cgm"},
        {"http://example.org/plant/valve.cgm?rev=3#top", "valve.cgm"},
        {"https://user:secret@example.org:8443/get?id=7", "get"},
        {"http://example.org/plant/", "example.org"},
    };
    for (const auto& c : sheets) EXPECT_EQ(CTL_DrawingSheetName(c.dataPath), c.sheet) << c.dataPath;
    EXPECT_EQ(CTL_RedlineDrawingPath("/d/plans/pump.cgm"), "/d/plans/pump.cgm");
    EXPECT_EQ(CTL_RedlineDrawingPath("file:///d/my%20plans/pump.cgm"), "/d/my plans/pump.cgm");
    // One address, one place; another query, another place; no credentials in a folder's name.
    const std::string folder = CTL_AddressFolderName("http://example.org/plant/valve.cgm?rev=3");
    EXPECT_EQ(folder.rfind("example.org-", 0), 0u) << folder;
    EXPECT_EQ(folder.size(), std::string("example.org-").size() + 16);
    EXPECT_EQ(CTL_AddressFolderName("HTTP://Example.ORG/plant/valve.cgm?rev=3#part"), folder);
    EXPECT_NE(CTL_AddressFolderName("http://example.org/plant/valve.cgm?rev=4"), folder);
    EXPECT_EQ(CTL_AddressFolderName("https://user:secret@example.org:8443/get").find("secret"), std::string::npos);
    EXPECT_EQ(CTL_UserRedlineFolder(), "/data/karvelin/redlines");
    ::setenv("XDG_DATA_HOME", "not/absolute", 1);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(CTL_UserRedlineFolder(), std::string(home ? home : "") + "/.local/share/karvelin/redlines");
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(ControlTest, TheAboutBoxAndThePropertyPageAreModalDialogs)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(CTL_CLSID_KarvelinCtrl, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IOleControlObject* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleControlObject, reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    HWND window = nullptr;
    ASSERT_EQ(object->CreateControlWindow(container, 0, 0, &window), S_OK);
    USR_ClearRequestLog();
    ASSERT_EQ(USR_LoadReplyScript("dialog \"About Karvelin Control\" ok\n", nullptr), 0);
    EXPECT_EQ(object->Invoke(CTL_DISPID_ABOUTBOX), S_OK);
    EXPECT_EQ(USR_LogCount("DialogBoxParamA 1 \"About Karvelin Control\" answer=1"), 1);
    EXPECT_EQ(object->Invoke(1), DISP_E_MEMBERNOTFOUND);
    // The page comes from its own class object; nobody answers it, so it is cancelled.
    EXPECT_EQ(object->DoVerb(OLEIVERB_PROPERTIES), S_OK);
    EXPECT_EQ(USR_LogCount("unanswered DialogBoxParamA 100 \"General\""), 1);
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(object->DoVerb(0), E_NOTIMPL);
    object->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST_F(ControlTest, TheContainerResizesTheRuntimeWindow)
{
    Embed("");
    EXPECT_TRUE(control->SetObjectRects(RECT{0, 0, 320, 200}));
    int32_t width = 0, height = 0;
    ZC_GetWindowPixelSize(control->RuntimeWindow(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    EXPECT_FALSE(control->SetObjectRects(RECT{0, 0, 0, 10}));
}

TEST_F(ControlTest, TheReadyStateTellsWhatBecameOfTheDrawing)
{
    HRESULT failure = S_OK;
    std::string reason;
    Embed("");
    EXPECT_EQ(control->GetReadyState(&failure, &reason), READYSTATE_UNINITIALIZED);
    Embed(kDrawing.string());
    EXPECT_EQ(control->GetReadyState(&failure, &reason), READYSTATE_COMPLETE);
    EXPECT_EQ(failure, S_OK);
    const fs::path text = root / "not-a-drawing.cgm";
    std::ofstream(text) << "hello\n";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Embed(text.string());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(control->GetReadyState(&failure, &reason), READYSTATE_COMPLETE);
    EXPECT_EQ(failure, CTL_E_DRAWING_NOT_OPENED);
    Embed((root / "no-such.cgm").string());
    EXPECT_EQ(control->GetReadyState(&failure, &reason), READYSTATE_COMPLETE);
    EXPECT_EQ(failure, INET_E_RESOURCE_NOT_FOUND);
    EXPECT_EQ(reason, "no such file");
}

TEST_F(ControlTest, ClosingTheControlsOwnWindowEndsTheContainersLoop)
{
    control = std::make_unique<CKarvelinCtrl>();
    HWND window = control->CreateControlWindow(nullptr, 0, 0);  // a window of its own, as karvelin-view has
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    EXPECT_TRUE(IsWindow(window));  // the container destroys the control when it is done
    control.reset();
    EXPECT_FALSE(IsWindow(window));
}
