// The component layer: identifiers, self-registration, and URL monikers bound for streams, from
// files and from an http server on loopback, with notifications through the message queue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ole/OLE_Host.h"
#include "platform/ole/OLE_Moniker.h"
#include "platform/ole/OLE_Register.h"
#include "platform/registry/REG_Registry.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "platform/winsock/WSK_Winsock.h"
#include "../../support/HTTP_OneShotServer.h"
#include "../../support/REG_ScratchStore.h"
#include "../../support/WSK_Loopback.h"

namespace {

namespace fs = std::filesystem;

// The identifiers differ in their second group and last byte, so one written in place of another
// shows up in the comparisons.
const GUID kLibrary = {0x1A2B3C4D, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
const GUID kDispatch = {0x1A2B3C4D, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
const GUID kControl = {0x1A2B3C4D, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
const GUID kPage = {0x1A2B3C4D, 0x0004, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 4}};

TEST(Identifiers, TextFormRoundTrips)
{
    // The fourth group is the first two of the eight trailing bytes, here 80 and 00; the other six
    // form the last group.
    EXPECT_EQ(OLE_GuidText(kLibrary), "{1A2B3C4D-0001-4000-8000-000000000001}");
    GUID back{};
    ASSERT_TRUE(OLE_ParseGuid(OLE_GuidText(kLibrary).c_str(), &back));
    EXPECT_TRUE(IsEqualGUID(back, kLibrary));
    // The braces are required, and every digit must be hexadecimal: the next text ends in G.
    EXPECT_FALSE(OLE_ParseGuid("1A2B3C4D-0001-4000-8000-000000000001", &back));
    EXPECT_FALSE(OLE_ParseGuid("{1A2B3C4D-0001-4000-8000-00000000000G}", &back));
    // C3 A9 is one character in UTF-8, so the trip through wide text has to decode and encode it,
    // not copy bytes.
    EXPECT_EQ(OLE_Narrow(OLE_Widen("a\xC3\xA9z").c_str()), "a\xC3\xA9z");
}

// Runs the self-registration calls against a scratch registry. SetUp ties a module path and a
// described type library to a handle, which the registration calls then take as their argument.
// TearDown withdraws the description while the library member still exists.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.id = kLibrary;
        library.name = "TESTLib";
        // One interface with one method; its identifier is what the test later looks for under
        // "Interface".
        library.interfaces = {{kDispatch, "_DTest", false, {{"AboutBox", -552}}}};
        OLE_SetModuleFile(instance, "/opt/test/libtest.so");
        OLE_DescribeTypeLibrary(instance, &library);
    }
    void TearDown() override { OLE_DescribeTypeLibrary(instance, nullptr); }
    static std::string Text(const std::string& key, const char* name = "") { return ScratchRegistry::Text(key, name); }
    ScratchRegistry registry{"ole_registry"};
    // A made-up handle that stands for no loaded module; it only links the path and the library
    // set in SetUp to the calls.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x1000);
    OleTypeLibrary library;
};

TEST_F(Registration, ClassesAndTheTypeLibraryAreWrittenAndRemoved)
{
    ASSERT_TRUE(AfxOleRegisterTypeLib(instance, kLibrary, nullptr));
    ASSERT_TRUE(AfxOleRegisterControlClass(instance, kControl, "TEST.TestCtrl.1", "Test Control", 1,
                                           OLE_APARTMENT_THREADED, 0x20191, kLibrary, 1, 0));
    ASSERT_TRUE(AfxOleRegisterPropertyPageClass(instance, kPage, "Test Property Page"));
    const std::string control = "CLSID\\" + OLE_GuidText(kControl);
    EXPECT_EQ(Text("TypeLib\\" + OLE_GuidText(kLibrary) + "\\1.0"), "TESTLib");
    // Registering the library also writes its interfaces, each pointing back to the library.
    EXPECT_EQ(Text("Interface\\" + OLE_GuidText(kDispatch) + "\\TypeLib"), OLE_GuidText(kLibrary));
    EXPECT_EQ(Text(control), "Test Control");
    EXPECT_EQ(Text(control + "\\InprocServer32"), "/opt/test/libtest.so");
    EXPECT_EQ(Text(control + "\\InprocServer32", "ThreadingModel"), "Apartment");
    // The status bits are stored as decimal text: 0x20191 is 131072 + 401 = 131473.
    EXPECT_EQ(Text(control + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(Text("TEST.TestCtrl.1\\CLSID"), OLE_GuidText(kControl));
    EXPECT_EQ(Text("CLSID\\" + OLE_GuidText(kPage)), "Test Property Page");
    // The store file carries them to the next process.
    REG_Reload();
    // Read after the reload, so this value has come back from the store.
    EXPECT_EQ(Text(control + "\\ProgID"), "TEST.TestCtrl.1");

    ASSERT_TRUE(AfxOleUnregisterTypeLib(kLibrary));
    ASSERT_TRUE(AfxOleUnregisterClass(kControl, "TEST.TestCtrl.1"));
    // The page was registered without a program name, so there is none to remove.
    ASSERT_TRUE(AfxOleUnregisterClass(kPage, nullptr));
    // Both ways to the control must be gone, its class key and its program name; one left alone
    // would point at nothing.
    EXPECT_EQ(Text(control), "<none>");
    EXPECT_EQ(Text("TEST.TestCtrl.1"), "<none>");
    EXPECT_EQ(Text("TypeLib\\" + OLE_GuidText(kLibrary) + "\\1.0"), "<none>");
}

TEST_F(Registration, AnUndescribedLibraryOrARefusedWriteFails)
{
    // kControl was never described as a library, so there is nothing to write for it.
    EXPECT_FALSE(AfxOleRegisterTypeLib(instance, kControl, nullptr));
    // With value writes made to fail, the registration has to report it and not pass for complete.
    REG_InjectFailure(REG_FAIL_CALL, "RegSetValueExA", 5);
    EXPECT_FALSE(AfxOleRegisterControlClass(instance, kControl, "TEST.TestCtrl.1", "Test Control", 1,
                                            OLE_APARTMENT_THREADED, 0x20191, kLibrary, 1, 0));
}

// ---- bindings -------------------------------------------------------------------------------

// Records what a binding tells it and reads the stream on each notification.
class Recorder : public OLE_Object<IBindStatusCallback> {
public:
    // The pointer is kept without AddRef, so it may be used only while the binding runs;
    // OnDataAvailable is its one user.
    HRESULT OnStartBinding(DWORD, IBinding* b) override
    {
        events.push_back("start");
        binding = b;
        return S_OK;
    }
    HRESULT GetPriority(LONG* p) override
    {
        *p = 0;
        return S_OK;
    }
    HRESULT OnLowResource(DWORD) override { return S_OK; }
    HRESULT OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
    // stopResult starts as E_UNEXPECTED, so an S_OK found by a test was delivered here.
    HRESULT OnStopBinding(HRESULT result, LPCWSTR error) override
    {
        stopped = true;
        stopResult = result;
        stopText = OLE_Narrow(error);
        events.push_back("stop");
        return S_OK;
    }
    // In the asynchronous case the callback pulls the data: it reads the stream itself at each
    // notice. Flags of 0 ask for the whole stream at once.
    HRESULT GetBindInfo(DWORD* flags, BINDINFO*) override
    {
        *flags = asynchronous ? (BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA) : 0;
        return S_OK;
    }
    // Logs the flags as a number: 1 for the first notice, 2 for one between, 4 for the last. They
    // can be combined, so a download told in a single notice is logged as "data 5". lastSize is
    // overwritten each time and ends as the size given with the last notice.
    HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC*, STGMEDIUM* medium) override
    {
        events.push_back("data " + std::to_string(flags));
        lastSize = size;
        char buffer[4096];
        ULONG n = 0;
        HRESULT hr;
        // Drains the stream. S_FALSE with bytes is a short read whose bytes still count, S_FALSE
        // without bytes is the end, and E_PENDING means that more will come with a later notice.
        // Stopping at the first result other than S_OK would lose the tail.
        while ((hr = medium->pstm->Read(buffer, sizeof buffer, &n)) == S_OK || (hr == S_FALSE && n > 0))
            received.append(buffer, n);
        if (hr == E_PENDING) ++pending;
        // Aborts only after the data of this notice has been read, so received still holds the
        // first block.
        if (abortOnData && binding) binding->Abort();
        return S_OK;
    }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    std::vector<std::string> events;
    std::string received;
    std::string stopText;
    HRESULT stopResult = E_UNEXPECTED;
    DWORD lastSize = 0;
    int pending = 0;
    bool stopped = false;
    bool asynchronous = true;
    bool abortOnData = false;
    IBinding* binding = nullptr;

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IBindStatusCallback); }
};

// Runs downloads for the tests: File makes a source on disk and Bind drives one binding to its end
// with a Recorder, which the test then inspects and releases. TearDown also resets the limits and
// the message state, which outlive a single test.
class Bindings : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Removed only now, because a binding still reads its file after the call that started it
        // has returned.
        for (const fs::path& file : files) fs::remove(file);
        OLE_SetDownloadLimits(0, 0);  // whatever limits the test set
        USR_ResetForTests();
    }
    fs::path File(const std::string& contents)
    {
        // The process number keeps parallel runs apart; the count of files made so far keeps those
        // of one test apart.
        const fs::path path = fs::temp_directory_path() / ("ole_" + std::to_string(::getpid()) + "_" + std::to_string(files.size()));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path is used.
        std::ofstream(path, std::ios::binary) << contents;
        files.push_back(path);
        return path;
    }
    // Binds url asynchronously with recorder registered and revoked right after the call, as the
    // control does, and pumps messages until the binding stops.
    HRESULT Bind(const std::string& url, Recorder* recorder)
    {
        IMoniker* moniker = nullptr;
        HRESULT hr = CreateURLMoniker(nullptr, OLE_Widen(url.c_str()).c_str(), &moniker);
        if (FAILED(hr)) return hr;
        IBindCtx* context = nullptr;
        CreateBindCtx(0, &context);
        RegisterBindStatusCallback(context, recorder, nullptr, 0);
        IStream* stream = nullptr;
        // hr tells only how the call went, MK_S_ASYNCHRONOUS when the download goes on afterwards.
        // How the download ended is found in the recorder.
        hr = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
        // From here on the notices must reach the recorder without the context's help, so the
        // binding has to have taken hold of the callback during the call.
        RevokeBindStatusCallback(context, recorder);
        context->Release();
        moniker->Release();
        // Until the binding stops, or a bound that no download here comes near.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        MSG msg;
        while (OLE_BindingsUnderWay() > 0 && std::chrono::steady_clock::now() < deadline) {
            // Peeks and sleeps a millisecond instead of blocking for a message, since a blocked
            // thread could not notice the deadline.
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            DispatchMessageA(&msg);
        }
        // Turns an expired deadline into a failure that names the url; without it the loop would
        // just end.
        EXPECT_EQ(OLE_BindingsUnderWay(), 0) << url << " did not stop within a minute";
        return hr;
    }
    std::vector<fs::path> files;
};

TEST_F(Bindings, AFileArrivesInBlocksFirstToLastThroughTheQueue)
{
    // 150000 bytes in blocks of 65536 make three notices: two full blocks and 18928 bytes. 65536
    // is not a multiple of 26, so the blocks start at different letters and a swap would be seen.
    std::string contents;
    for (int i = 0; i < 150000; ++i) contents += char('a' + i % 26);
    auto* recorder = new Recorder;
    EXPECT_EQ(Bind(File(contents).string(), recorder), MK_S_ASYNCHRONOUS);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "data 1", "data 2", "data 4", "stop"}));
    EXPECT_EQ(recorder->received, contents);
    // The size given with a notice counts from the start of the download, so the last one equals
    // the whole file.
    EXPECT_EQ(recorder->lastSize, contents.size());
    EXPECT_EQ(recorder->pending, 2);  // the stream said "more to come" until the last block
    EXPECT_EQ(recorder->stopResult, S_OK);
    recorder->Release();
}

TEST_F(Bindings, EveryByteArrivesOnceAndInOrderWhateverTheBlocks)
{
    const auto Body = [](size_t size) {
        std::string bytes;
        // The pattern repeats every 251 bytes, which divides none of the block or piece sizes, so
        // lost, doubled or swapped blocks change the text.
        for (size_t i = 0; i < size; ++i) bytes += char((i * 131) % 251);
        return bytes;
    };
    // Files on and around the size of one block of the file source (64 KiB).
    for (const size_t size : {size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(3 * 65536 + 7)}) {
        auto* recorder = new Recorder;
        const std::string contents = Body(size);
        EXPECT_EQ(Bind(File(contents).string(), recorder), MK_S_ASYNCHRONOUS);
        EXPECT_EQ(recorder->received, contents) << size << " bytes";
        EXPECT_EQ(recorder->events.back(), "stop");
        // The entry before "stop" must be a data notice: nothing else may come between the last
        // data and the end.
        EXPECT_EQ(recorder->events[recorder->events.size() - 2].rfind("data ", 0), 0u);
        recorder->Release();
    }
    // http bodies that come in pieces with pauses, the last one on its own.
    KARVELIN_SKIP_WITHOUT_HTTP();
    // Neither body divides evenly: 5468 leaves a last piece of 468 bytes, and 200000 leaves 3392
    // after twelve pieces of 16384.
    struct Piece {
        size_t body, piece;
    } pieces[] = {{5468, 1000}, {200000, 16384}};
    for (const Piece& p : pieces) {
        const std::string contents = Body(p.body);
        // The server sends header and body as one text cut into pieces, so the first piece carries
        // the header together with the start of the body.
        OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(contents.size()) + "\r\n\r\n" +
                                 contents,
                             p.piece, std::chrono::milliseconds(5));
        auto* recorder = new Recorder;
        EXPECT_EQ(Bind(server.Url("/drawing.cgm"), recorder), MK_S_ASYNCHRONOUS);
        EXPECT_EQ(recorder->stopResult, S_OK);
        EXPECT_EQ(recorder->received.size(), contents.size()) << "pieces of " << p.piece;
        EXPECT_EQ(recorder->received, contents);
        EXPECT_EQ(recorder->lastSize, contents.size());
        recorder->Release();
    }
}

TEST_F(Bindings, AnEmptyFileIsOneFirstAndLastNotificationAndFileUrlsWork)
{
    auto* recorder = new Recorder;
    const std::string path = File("").string();
    // The path is absolute, so the url gets three slashes and an empty host part.
    EXPECT_EQ(Bind("file://" + path, recorder), MK_S_ASYNCHRONOUS);
    // 5 is 1 + 4, first and last in one. An empty file still gets a data notice, so a client can
    // tell it from a failed download.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "data 5", "stop"}));
    EXPECT_EQ(recorder->lastSize, 0u);
    recorder->Release();
}

TEST_F(Bindings, AMissingFileStopsWithItsReasonAndNoData)
{
    auto* recorder = new Recorder;
    // The call itself succeeds even so; the missing file is reported only through OnStopBinding.
    EXPECT_EQ(Bind("/no/such/drawing.cgm", recorder), MK_S_ASYNCHRONOUS);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(recorder->stopResult, INET_E_RESOURCE_NOT_FOUND);
    EXPECT_EQ(recorder->stopText, "no such file");
    recorder->Release();
}

TEST_F(Bindings, AnAbortedBindingStopsWithAbort)
{
    auto* recorder = new Recorder;
    recorder->abortOnData = true;
    // 200000 bytes would take four blocks, so a lone "data 1" shows that the abort held back the
    // other three.
    Bind(File(std::string(200000, 'x')).string(), recorder);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "data 1", "stop"}));
    EXPECT_EQ(recorder->stopResult, E_ABORT);
    recorder->Release();
}

TEST_F(Bindings, WithoutAnAsynchronousCallbackTheWholeStreamComesAtOnce)
{
    IMoniker* moniker = nullptr;
    ASSERT_EQ(CreateURLMoniker(nullptr, OLE_Widen(File("whole").c_str()).c_str(), &moniker), S_OK);
    EXPECT_EQ(IsAsyncMoniker(moniker), S_OK);
    IStream* stream = nullptr;
    // Without a context there is no callback to notify, so the call returns S_OK with the stream
    // already complete.
    ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IStream, reinterpret_cast<void**>(&stream)), S_OK);
    unsigned long long end = 0;
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_END, &end), S_OK);
    EXPECT_EQ(end, 5u);
    // Measuring the length left the position at the end; without this the read below would find
    // nothing.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    char buffer[8] = {};
    ULONG n = 0;
    // Eight bytes are asked for and five are there: a short read answers S_FALSE and n holds the
    // real count.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &n), S_FALSE);
    EXPECT_EQ(std::string(buffer, n), "whole");
    stream->Release();
    moniker->Release();
    // An unsupported scheme is refused when the moniker is made, before any binding.
    EXPECT_EQ(CreateURLMoniker(nullptr, L"gopher://old.example/x", &moniker), INET_E_INVALID_URL);
}

TEST_F(Bindings, ALocalFileBecomesOneStreamOfItsBytes)
{
    IStream* stream = nullptr;
    ASSERT_EQ(OLE_CreateFileStream(File("whole").string(), &stream), S_OK);
    char buffer[8] = {};
    ULONG n = 0;
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &n), S_FALSE);
    EXPECT_EQ(std::string(buffer, n), "whole");
    stream->Release();
    EXPECT_EQ(OLE_CreateFileStream("/no/such/drawing.cgm", &stream), INET_E_RESOURCE_NOT_FOUND);
    // stream still held the address released above, so the failing call has to clear it.
    EXPECT_EQ(stream, nullptr);
}

// ---- http on loopback ---------------------------------------------------------------------------

TEST_F(Bindings, AnHttpDrawingArrivesThroughTheQueue)
{
    KARVELIN_SKIP_WITHOUT_HTTP();
    // Half a megabyte of varied bytes, sent in 8 KB pieces with a pause after each, as a slow
    // network delivers it: the data arrives in several notices and nothing is lost or reordered.
    std::string body;
    // The term i / 251 shifts the pattern as it goes. With i * 7 alone it would repeat every 256
    // bytes, which divides the 8192-byte pieces, and two swapped pieces would look the same.
    for (int i = 0; i < 500000; ++i) body += char((i * 7 + i / 251) & 0xFF);
    OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                         8192, std::chrono::milliseconds(2));
    auto* recorder = new Recorder;
    EXPECT_EQ(Bind(server.Url("/drawing.cgm"), recorder), MK_S_ASYNCHRONOUS);
    EXPECT_EQ(recorder->stopResult, S_OK) << recorder->stopText;
    EXPECT_EQ(recorder->received.size(), body.size());
    EXPECT_TRUE(recorder->received == body) << "the bytes differ";
    // Only "more than one" is asked, because the number of notices depends on timing.
    EXPECT_GT(std::count_if(recorder->events.begin(), recorder->events.end(),
                            [](const std::string& e) { return e.rfind("data ", 0) == 0; }),
              1);
    EXPECT_NE(server.Request().find("GET /drawing.cgm HTTP/1."), std::string::npos) << server.Request();
    EXPECT_EQ(recorder->events.front(), "start");
    EXPECT_EQ(recorder->events.back(), "stop");
    const std::string& last = recorder->events[recorder->events.size() - 2];  // the last data notice
    // substr(5) drops "data " and leaves the flags. The bit is tested on its own, since others may
    // be set with it.
    EXPECT_TRUE(std::stoi(last.substr(5)) & BSCF_LASTDATANOTIFICATION) << last;
    recorder->Release();
}

TEST_F(Bindings, AnHttpFailureSaysTheStatusAndDeliversNothingLast)
{
    KARVELIN_SKIP_WITHOUT_HTTP();
    OneShotServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    auto* recorder = new Recorder;
    Bind(server.Url("/missing.cgm"), recorder);
    EXPECT_EQ(recorder->stopResult, INET_E_RESOURCE_NOT_FOUND);
    EXPECT_EQ(recorder->stopText, "HTTP status 404");
    // The body of the error page may be announced, but no notice may carry the last flag: a client
    // would take that for a complete drawing.
    for (const std::string& event : recorder->events) {
        if (event.rfind("data ", 0) == 0) {
            EXPECT_FALSE(std::stoi(event.substr(5)) & BSCF_LASTDATANOTIFICATION);
        }
    }
    recorder->Release();
}

TEST_F(Bindings, AnHttpDownloadStopsAtItsSizeAndTimeLimits)
{
    KARVELIN_SKIP_WITHOUT_HTTP();
    // The first limit is in bytes and stops the large body; the second bounds the time and ends
    // the wait for the silent server further down.
    OLE_SetDownloadLimits(1000, 1);
    {
        OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'c'));
        auto* recorder = new Recorder;
        Bind(server.Url("/large.cgm"), recorder);
        EXPECT_EQ(recorder->stopResult, STG_E_MEDIUMFULL);
        EXPECT_EQ(recorder->stopText, "too large (more than 1000 bytes)");
        // At most the limit may have been handed over; how much arrived before the stop is left
        // open.
        EXPECT_LE(recorder->received.size(), 1000u);
        recorder->Release();
    }
    {
        // A server that takes the connection and never answers.
        SOCKET listener = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one at bind; getsockname then tells which,
        // for the url.
        wsk::sockaddr_in address{};
        address.sin_family = wsk::AF_INET;
        address.sin_addr.s_addr = wsk::htonl(wsk::INADDR_LOOPBACK);
        ASSERT_EQ(wsk::bind(listener, reinterpret_cast<wsk::sockaddr*>(&address), sizeof address), 0);
        // The system completes connections for a listening socket by itself. As accept is never
        // called, the client connects, sends its request and waits for an answer.
        ASSERT_EQ(wsk::listen(listener, 1), 0);
        int size = sizeof address;
        wsk::getsockname(listener, reinterpret_cast<wsk::sockaddr*>(&address), &size);
        auto* recorder = new Recorder;
        Bind("http://127.0.0.1:" + std::to_string(wsk::ntohs(address.sin_port)) + "/slow.cgm", recorder);
        // A timeout has its own code, apart from the one for a server that cannot be reached.
        EXPECT_EQ(recorder->stopResult, INET_E_CONNECTION_TIMEOUT);
        EXPECT_EQ(recorder->stopText, "timed out");
        EXPECT_TRUE(recorder->received.empty());
        recorder->Release();
        closesocket(listener);
    }
    // TearDown does this too, for a run that leaves the test early.
    OLE_SetDownloadLimits(0, 0);
}

TEST_F(Bindings, NoServerIsSaidSo)
{
    KARVELIN_SKIP_WITHOUT_HTTP();
    // A port that was just free: nothing listens there.
    const int port = loopback::FreePort();
    auto* recorder = new Recorder;
    // The url is well formed, so the failure arrives through OnStopBinding and not from making the
    // moniker.
    Bind("http://127.0.0.1:" + std::to_string(port) + "/x.cgm", recorder);
    EXPECT_EQ(recorder->stopResult, INET_E_CANNOT_CONNECT);
    EXPECT_EQ(recorder->stopText, "no server");
    recorder->Release();
}

// ---- the host services ----------------------------------------------------------------------

HWND g_presented = nullptr;
// The presenter's callbacks capture nothing, so they exchange their state with the test through
// these globals.
bool g_displayThere = false;
// The comma expression in the second callback stores the window and then returns 0, which Present
// turns into S_OK.
const OlePresenter kFakePresenter = {"fake", [] { return g_displayThere; },
                                     [](HWND window, std::string*) { return g_presented = window, 0; }};

// The fake presenter for one test: no display and nothing presented until the test says so, and
// headless again when the test ends, however it ends.
struct FakePresenterScope {
    FakePresenterScope() { g_displayThere = false, g_presented = nullptr; }
    ~FakePresenterScope() { OLE_SetPresenter(nullptr); }
};

// Takes one host through its services in order: message pumping, input scripts, unanswered
// dialogs, painting and pictures, and at last presenting. The steps share the window and the
// message queue, so each has to leave the queue fit for the next.
TEST(HostServices, PumpScriptsPictureAndPresenter)
{
    const FakePresenterScope presenterScope;
    IOleHostServices* host = OLE_NewHostServices();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "HostServicesTest";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "HostServicesTest", "w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_USER + 5, 0, 0);
    EXPECT_EQ(host->PumpUntilIdle(), S_OK);
    MSG msg;
    // The pump must have emptied the queue; PM_NOREMOVE only looks.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    PostQuitMessage(0);
    // S_FALSE tells that the pump met the quit message; S_OK above told that it merely ran out of
    // work.
    EXPECT_EQ(host->PumpUntilIdle(), S_FALSE);

    int line = 0;
    // "fly" is no script command. The line reported counts from 1, so the second line is 2.
    EXPECT_EQ(host->LoadInputScript("move 1 1\nfly 2 2\n", &line), E_INVALIDARG);
    EXPECT_EQ(line, 2);
    ASSERT_EQ(host->LoadInputScript("move 5 5\nclick left 5 5\n", &line), S_OK);
    // Nothing posts a quit message for this pump; it returns once the script has been played.
    EXPECT_EQ(host->PumpUntilQuit(), S_OK);
    EXPECT_TRUE(USR_ScriptExhausted());
    USR_ClearInputScript();

    std::string unanswered;
    // No user is there to answer, so the call must return by itself and leave a record for
    // TakeUnanswered.
    MessageBoxA(window, "Save?", "Question", MB_YESNO);
    EXPECT_EQ(host->TakeUnanswered(&unanswered), S_OK);
    // Only the start of the record is compared, so the text after the caption may change freely.
    EXPECT_EQ(unanswered.rfind("unanswered MessageBoxA caption=\"Question\"", 0), 0u) << unanswered;
    EXPECT_EQ(host->TakeUnanswered(&unanswered), S_OK);
    EXPECT_EQ(unanswered, "");  // each request is told once

    EXPECT_EQ(host->PaintWindow(window), S_OK);
    int error = 0;
    // The folder does not exist, so the file cannot be made; the result is a general failure and
    // the system's reason goes to error.
    EXPECT_EQ(host->WritePicture(window, "/no-such-folder/x.png", &error), E_FAIL);
    EXPECT_EQ(error, ENOENT);

    EXPECT_EQ(host->Present(window, nullptr), E_NOTIMPL);  // headless: nothing is built in here
    EXPECT_EQ(host->CanPresent(), S_FALSE);
    // From here a presenter is set but reports no display. That is asked again at each call, so
    // changing g_displayThere below is enough without setting the presenter anew.
    OLE_SetPresenter(&kFakePresenter);
    EXPECT_EQ(host->Present(window, nullptr), E_NOTIMPL);  // built in, but no display
    EXPECT_EQ(host->CanPresent(), S_FALSE);
    g_displayThere = true;
    EXPECT_EQ(host->CanPresent(), S_OK);
    EXPECT_EQ(host->Present(window, nullptr), S_OK);
    EXPECT_EQ(g_presented, window);
    OLE_SetPresenter(nullptr);
    host->Release();
    DestroyWindow(window);
    USR_ResetForTests();
}

// What each WM_PAINT the counting window got was asked to paint.
std::vector<RECT> g_paints;

// Records the area of each WM_PAINT and leaves other messages to the default handling. BeginPaint
// both supplies rcPaint and marks the area as painted; without it the window would stay invalid
// and WM_PAINT would keep coming.
LRESULT _CountingPaints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wParam, lParam);
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    g_paints.push_back(paint.rcPaint);
    EndPaint(hwnd, &paint);
    return 0;
}

// Checks that painting through the pump and through PaintWindow draws on one record of what is
// invalid. The steps run in order on the same window, and each one starts from what the step
// before left, so they cannot be reordered.
TEST(HostServices, AWindowIsPaintedOncePerChange)
{
    IOleHostServices* host = OLE_NewHostServices();
    WNDCLASSA wc{};
    wc.lpfnWndProc = _CountingPaints;
    wc.lpszClassName = "CountingPaintsTest";
    RegisterClassA(&wc);
    g_paints.clear();
    HWND window = CreateWindowExA(0, "CountingPaintsTest", "w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const RECT whole{0, 0, 40, 30}, left{2, 3, 10, 12}, right{20, 5, 30, 9};
    struct Step {
        const char* what;
        std::vector<RECT> invalidated;
        bool pumpFirst;                // the queue is pumped before the window is painted
        std::vector<RECT> paintsAfter;  // the areas painted by the pump and PaintWindow, in order
    };
    // The third step expects the smallest rectangle around both changes: from {2, 3, 10, 12} and
    // {20, 5, 30, 9} comes {2, 3, 30, 12}, the gap between them included.
    const Step steps[] = {
        {"a new window is painted whole", {}, false, {whole}},
        {"nothing changed: not painted again", {}, false, {}},
        {"two changes before a paint: one paint of both", {left, right}, false, {RECT{2, 3, 30, 12}}},
        {"painted by the pump: not again by the host", {left}, true, {left}},
        {"nothing changed after the pump", {}, true, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Emptied for each step, so that only the paints of this step are compared.
        g_paints.clear();
        for (const RECT& area : step.invalidated) InvalidateRect(window, &area, TRUE);
        // When the pump has painted already, PaintWindow below must add nothing; both write to the
        // same list.
        if (step.pumpFirst) {
            EXPECT_EQ(host->PumpUntilIdle(), S_OK);
        }
        EXPECT_EQ(host->PaintWindow(window), S_OK);
        // Has to stop the test on a mismatch, because the loop indexes paintsAfter by the size of
        // g_paints.
        ASSERT_EQ(g_paints.size(), step.paintsAfter.size());
        for (size_t i = 0; i < g_paints.size(); ++i) {
            // RECT has no comparison operator, so the sides are compared one by one.
            EXPECT_EQ(g_paints[i].left, step.paintsAfter[i].left);
            EXPECT_EQ(g_paints[i].top, step.paintsAfter[i].top);
            EXPECT_EQ(g_paints[i].right, step.paintsAfter[i].right);
            EXPECT_EQ(g_paints[i].bottom, step.paintsAfter[i].bottom);
        }
    }
    host->Release();
    DestroyWindow(window);
    USR_ResetForTests();
}

}  // namespace
