// Event sources without a window system: the program-wide list, callbacks and their dispatch,
// filters, and the class dispatchers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "did/draw/DID_Event.h"

namespace {

// Shared state of the callback tests, registered as the callbacks' data pointer: a call appends
// its letter to log, so the string shows which callbacks ran and in what order. The pointer that
// _Destroyer or _Adder uses must be set before dispatching.
struct Calls {
    std::string log;
    EventSource* destroyOnCall = nullptr;
    EventSource* addTo = nullptr;
};

// Returns 0, and a dispatch still goes on to the next match, as the log "ab" below shows. It
// leaves the source alone, so it may run after the source is destroyed.
int _Record(const char* name, EventSource* source, ToolkitEvent* event, void* data)
{
    Calls* calls = static_cast<Calls*>(data);
    calls->log += name;
    (void)source;
    (void)event;
    return 0;
}
int _A(EventSource* s, ToolkitEvent* e, void* d) { return _Record("a", s, e, d); }
int _B(EventSource* s, ToolkitEvent* e, void* d) { return _Record("b", s, e, d); }
int _C(EventSource* s, ToolkitEvent* e, void* d) { return _Record("c", s, e, d); }
int _Adder(EventSource* s, ToolkitEvent* e, void* d)
{
    Calls* calls = static_cast<Calls*>(d);
    EVS_AddCallback(calls->addTo, 8, &_C, d);
    return _Record("+", s, e, d);
}
// Destroys first and records after: the log lives in the fixture, not in the source, so writing it
// is still valid then.
int _Destroyer(EventSource* s, ToolkitEvent* e, void* d)
{
    Calls* calls = static_cast<Calls*>(d);
    EVS_Destroy(calls->destroyOnCall);
    return _Record("x", s, e, d);
}

class EvtSource : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EVS_New(&source), EVS_OK); }
    void TearDown() override
    {
        // Goes by the saved serial, since a test may have destroyed the source, and source->serial
        // could then no longer be read. That is why the tests first copy the serial.
        if (EVS_IsAlive(source, serial())) EVS_Destroy(source);
    }
    uint64_t serial() const { return savedSerial; }
    int Dispatch(int32_t type)
    {
        ToolkitEvent event{};
        event.type = type;
        return EVS_Dispatch(source, &event);
    }
    EventSource* source = nullptr;
    uint64_t savedSerial = 0;
    Calls calls;
};

TEST_F(EvtSource, NewSourcesJoinTheListAndLeaveIt)
{
    savedSerial = source->serial;
    // The list is program-wide and already holds the fixture's source, so counts are compared with
    // this one, not with zero.
    const int before = EVS_SourceList()->count;
    EventSource* second = nullptr;
    ASSERT_EQ(EVS_New(&second), EVS_OK);
    EXPECT_EQ(EVS_SourceList()->count, before + 1);
    EXPECT_EQ(EVS_SourceList()->tail, second);
    EXPECT_NE(second->serial, source->serial);
    const uint64_t secondSerial = second->serial;
    EXPECT_EQ(EVS_IsAlive(second, secondSerial), 1);
    EVS_Destroy(second);
    EXPECT_EQ(EVS_SourceList()->count, before);
    EXPECT_EQ(EVS_IsAlive(second, secondSerial), 0);
    EVS_Destroy(nullptr);
    EVS_Unlink(nullptr);
}

TEST_F(EvtSource, DispatchCallsEachMatchingCallbackOnce)
{
    savedSerial = source->serial;
    ASSERT_EQ(EVS_AddCallback(source, 8, &_A, &calls), EVS_OK);         // motion
    ASSERT_EQ(EVS_AddCallback(source, 8 | 16, &_B, &calls), EVS_OK);    // motion and press
    ASSERT_EQ(EVS_AddCallback(source, 0x40, &_C, &calls), EVS_OK);      // key press
    // Two callbacks run, yet the answer is 1: it tells that something matched, not how many. Masks
    // 8 and 8 | 16 = 24 both hold the motion bit, 0x40 does not.
    EXPECT_EQ(Dispatch(EVS_MOTION), 1);
    EXPECT_EQ(calls.log, "ab");
    calls.log.clear();
    EXPECT_EQ(Dispatch(EVS_BUTTON_PRESS), 1);
    EXPECT_EQ(calls.log, "b");
    calls.log.clear();
    EXPECT_EQ(Dispatch(EVS_ENTER), 0);
    EXPECT_EQ(calls.log, "");
    // Called records go back to the end of the list, in the order they were called: the key
    // callback, never called, is now first.
    EXPECT_EQ(source->callbacks.count, 3);
    EXPECT_EQ(source->callbacksInCall.count, 0);
    EXPECT_EQ(source->callbacks.head->function, &_C);
    EXPECT_EQ(source->callbacks.tail->function, &_B);
}

TEST_F(EvtSource, CallbacksAddedDuringADispatchWaitForTheNext)
{
    savedSerial = source->serial;
    calls.addTo = source;
    ASSERT_EQ(EVS_AddCallback(source, 8, &_Adder, &calls), EVS_OK);
    EXPECT_EQ(Dispatch(EVS_MOTION), 1);
    EXPECT_EQ(calls.log, "+");
    EXPECT_EQ(source->callbacks.count, 2);
    calls.log.clear();
    // The list is now _C, _Adder. _Adder registers another _C, which again has to wait, so the log
    // is "c+" and not "c+c".
    EXPECT_EQ(Dispatch(EVS_MOTION), 1);
    EXPECT_EQ(calls.log, "c+");  // the adder went to the end after the first dispatch
}

TEST_F(EvtSource, ACallbackMayDestroyItsSource)
{
    savedSerial = source->serial;
    calls.destroyOnCall = source;
    ASSERT_EQ(EVS_AddCallback(source, 8, &_Destroyer, &calls), EVS_OK);
    ASSERT_EQ(EVS_AddCallback(source, 8, &_A, &calls), EVS_OK);
    // _A matches motion too, but must not run once _Destroyer has removed the source. The answer
    // is still 1 because one callback ran.
    EXPECT_EQ(Dispatch(EVS_MOTION), 1);
    EXPECT_EQ(calls.log, "x");  // nothing after the source is gone
    EXPECT_EQ(EVS_IsAlive(source, savedSerial), 0);
}

TEST_F(EvtSource, FiltersSwapInAndOut)
{
    savedSerial = source->serial;
    int dataA = 0, dataB = 0;
    // Both start as something other than null, so the null checks below prove that the swap wrote
    // to them.
    EvsFilterFunction oldFunction = &_C;
    void* oldData = &dataB;
    EVS_SwapOtherWindowFilter(source, &_A, &dataA, &oldFunction, &oldData);
    EXPECT_EQ(oldFunction, nullptr);
    EXPECT_EQ(oldData, nullptr);
    EVS_SwapOtherWindowFilter(source, &_B, &dataB, &oldFunction, &oldData);
    EXPECT_EQ(oldFunction, &_A);
    EXPECT_EQ(oldData, &dataA);
    EVS_SwapOtherWindowFilter(source, oldFunction, oldData, nullptr, nullptr);
    EXPECT_EQ(source->otherWindowFilter, &_A);
    // The background filter is a slot of its own: its old data is null although the other filter
    // holds &dataA.
    EVS_SwapBackgroundFilter(source, &_C, &dataB, nullptr, &oldData);
    EXPECT_EQ(oldData, nullptr);
    EXPECT_EQ(source->backgroundFilter, &_C);
    EXPECT_EQ(source->backgroundData, &dataB);
}

int _FakeWait(EventSource*, uint32_t own, uint32_t, uint32_t, ToolkitEvent* event)
{
    event->type = EVS_QUIT;
    // Hands the first mask back through keyCode, so the test can see that EVS_NextEvent passed it
    // on unchanged.
    event->keyCode = int32_t(own);
    return 0;
}
int _FakeModifiers(EventSource*) { return EVS_MOD_SHIFT; }
int _closed = 0;
void _FakeClose(EventSource*) { ++_closed; }

TEST_F(EvtSource, ClassDispatchers)
{
    savedSerial = source->serial;
    ToolkitEvent event{};
    event.type = 99;
    EXPECT_EQ(EVS_NextEvent(source, 0x3BF0, 0, 0, &event), EVS_FAIL);  // no class
    EXPECT_EQ(event.type, EVS_NONE);
    EXPECT_EQ(EVS_Modifiers(source), 0);
    EXPECT_EQ(EVS_EventWindow(source, &event), nullptr);
    EXPECT_EQ(EVS_NextEvent(nullptr, 0, 0, 0, &event), EVS_FAIL);

    // The source keeps just a pointer to this table, so the table must live until EVS_Destroy has
    // called _FakeClose. Null entries are allowed: EVS_EventWindow then answers null.
    static const EventSourceClass fake = {&_FakeWait, &_FakeClose, nullptr, &_FakeModifiers, nullptr};
    source->sourceClass = &fake;
    EXPECT_EQ(EVS_NextEvent(source, 0x3BF0, 0, 0, &event), 0);
    EXPECT_EQ(event.type, EVS_QUIT);
    EXPECT_EQ(event.keyCode, 0x3BF0);
    EXPECT_EQ(EVS_Modifiers(source), EVS_MOD_SHIFT);
    EXPECT_EQ(EVS_EventWindow(source, &event), nullptr);
    _closed = 0;
    // Must call the close entry exactly once. TearDown then finds the saved serial no longer alive
    // and does not destroy again.
    EVS_Destroy(source);
    EXPECT_EQ(_closed, 1);
}

TEST(EvtMask, EventBits)
{
    // Motion has two bits and the mask decides: 0x3BF0 contains 0x800 and yields that, 0x1210
    // lacks it and yields the plain bit 8.
    EXPECT_EQ(EVS_EventMaskBit(EVS_MOTION, 0x3BF0), 0x800u);
    EXPECT_EQ(EVS_EventMaskBit(EVS_MOTION, 0x1210), 8u);
    EXPECT_EQ(EVS_EventMaskBit(EVS_BUTTON_PRESS, 0), 0x10u);
    EXPECT_EQ(EVS_EventMaskBit(EVS_STOPPED, 0), 0x2000u);
    EXPECT_EQ(EVS_EventMaskBit(EVS_NONE, 0), 1u);
}

}  // namespace
